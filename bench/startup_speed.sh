#!/bin/sh
# Measures starts of Quillmark until its main window is mapped and until it is
# first painted, against an empty Qt main window with a menu bar, under an X
# server of its own: a later start (the key kept by an earlier one), the same
# with libcrypto's SHA extensions masked, and a start with no key kept. The
# medians of 21 rounds
# of alternating starts unless given; --marks adds the medians of the
# program's time marks (logging category quillmark.startup); --session-bus
# gives all a session bus, as on a desktop; a second argument names another
# build folder whose quillmark is measured instead (see startup_speed.cpp).
# Builds what it needs first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$root/build/build.ninja" ] || (cd "$root" && cmake --preset default)
cmake --build "$root/build" --target startup_speed
exec "$root/build/bench/startup_speed" "$@"
