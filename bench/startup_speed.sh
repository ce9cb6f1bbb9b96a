#!/bin/sh
# Measures a later start of Quillmark (preferences present) until its main
# window is mapped, against an empty Qt main window with a menu bar, under an
# X server of its own; the median of alternating starts (9 of each unless
# given; a second argument names another build folder whose quillmark is
# measured instead; --session-bus gives both a session bus, as on a desktop).
# Builds what it needs first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$root/build/build.ninja" ] || cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" --target startup_speed
exec "$root/build/bench/startup_speed" "$@"
