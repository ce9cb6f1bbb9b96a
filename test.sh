#!/bin/sh
# Builds Quillmark and runs every test headless; ends with CTest's summary.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$QM_ROOT/scripts/deps.sh"
qm_install_deps
qm_build
cd "$QM_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
