#!/bin/sh
# Builds Quillmark (not its tests) and starts it on the demo sentence database.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$QM_ROOT/scripts/deps.sh"
qm_install_deps
qm_build_program
echo "Starting Quillmark ..."
cd "$QM_ROOT/build/demo"
exec "$QM_ROOT/build/quillmark" "$@"
