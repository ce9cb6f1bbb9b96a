#!/bin/sh
# Runs the pupil-document reader on a few thousand random mutations of a
# valid document, built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer in the tree test.sh uses for them (the CMake
# preset asan, build-asan).
# Usage: scripts/fuzz_pupil_reader.sh [cases] [seed]
set -e
QM_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QM_ROOT/scripts/deps.sh"
BUILD=$(qm_tree asan)
qm_configure asan > /dev/null
cmake --build "$BUILD" --target pupil_reader_fuzz -j4
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$BUILD/tests/conduct/pupil_reader_fuzz" "${1:-5000}" "${2:-20261213}"
