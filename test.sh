#!/bin/sh
# Builds Quillmark and runs every test headless; ends with CTest's summary
# and the reason of every skipped test.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$QM_ROOT/scripts/deps.sh"
qm_install_deps
qm_install_optional_deps
qm_build
cd "$QM_ROOT/build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300 || status=$?
# CTest counts skipped tests; their reasons come from the tests' own words.
sh "$QM_ROOT/scripts/skipped-tests.sh"
exit $status
