#!/bin/sh
# Measures the hand-over into another program under an X server of its own:
# the time from the start of a transfer until the text is in the target's
# window, along the paste path and a direct path, with 2 and with 30 other
# windows open. Builds what it needs first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$root/build/build.ninja" ] || (cd "$root" && cmake --preset default)
cmake --build "$root/build" --target transfer_speed
exec "$root/build/bench/transfer_speed"
