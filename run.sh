#!/bin/sh
# Builds Quillmark (not its tests) and starts it on the demo sentence database.
# The program runs in the folder run.sh was called from, so documents given by
# a relative name are found; they are named by their full path all the same.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
for qm_arg in "$@"; do
    shift
    case $qm_arg in
    /* | -*) ;;
    *) if [ -e "$qm_arg" ]; then qm_arg="$PWD/$qm_arg"; fi ;;
    esac
    set -- "$@" "$qm_arg"
done
. "$QM_ROOT/scripts/deps.sh"
qm_install_deps
qm_build_program
echo "Starting Quillmark ..."
exec "$QM_ROOT/build/quillmark" "$@"
