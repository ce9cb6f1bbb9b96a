#!/bin/sh
# Builds Quillmark and runs every test headless.
#
#   ./test.sh        the normal build tree (build): every unit test and walk;
#                    what a contributor runs before each commit.
#   ./test.sh --all  the same, then every unit test and walk once more under
#                    AddressSanitizer with UndefinedBehaviorSanitizer
#                    (build-asan) and the tests that start threads under
#                    ThreadSanitizer (build-tsan); what CI runs (.ci/run).
#
# With --all the sanitizer trees (CMake presets, CMakePresets.json) are built
# side by side in the background from the start, beside the normal build and
# its tests, at the same priority: on a machine busy with other work, builds
# at a lower one would get almost nothing of it. Then the ThreadSanitizer
# tests run beside the AddressSanitizer ones.
# Ends with the reason of every skipped test and one line that counts the
# tests of all trees run.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
trees="default"
case ${1-} in
"") ;;
--all) trees="default asan tsan" ;;
*)
    echo "usage: $0 [--all]" >&2
    echo "  --all  also runs the tests under AddressSanitizer and ThreadSanitizer (as CI does)" >&2
    exit 2
    ;;
esac
. "$QM_ROOT/scripts/deps.sh"
qm_install_test_deps
qm_install_optional_deps

# Builds the sanitizer tree of preset $1 in the background, its output into
# the tree's build.log; the build's process id in $!. The build is a process
# group (and session) of its own, so that qm_stop_background_builds ends it
# with every compiler it started.
qm_background_build() {
    tree=$(qm_tree "$1")
    mkdir -p "$tree"
    setsid sh -c ". '$QM_ROOT/scripts/deps.sh'; QM_ROOT='$QM_ROOT'; qm_build_sanitizer_tree $1" \
        >"$tree/build.log" 2>&1 &
}
background_builds=""
qm_stop_background_builds() {
    for build in $background_builds; do
        kill -TERM -"$build" 2>/dev/null || true
    done
}

# Runs CTest on the tree of preset $1 with the further arguments; its output
# goes to the tree's ctest.out (and the terminal), its exit status to
# ctest.status, then the skipped tests and why.
qm_ctest() {
    tree=$(qm_tree "$1")
    (
        cd "$QM_ROOT"
        { ctest --preset "$@" --parallel "$(nproc)"; echo $? >"$tree/ctest.status"; } | tee "$tree/ctest.out"
        # CTest counts skipped tests; their reasons come from the tests' own words.
        cd "$tree" && sh "$QM_ROOT/scripts/skipped-tests.sh"
    ) || true
}

# A tree whose tests did not run: its output says why.
qm_not_built() {
    tree=$(qm_tree "$1")
    {
        tail -n 60 "$tree/build.log"
        echo "The tree $tree could not be built (see $tree/build.log)."
    } >"$tree/ctest.out"
    echo 1 >"$tree/ctest.status"
}

for tree in $trees; do
    rm -f "$(qm_tree $tree)/ctest.out" "$(qm_tree $tree)/ctest.status"
done

if [ "$trees" != default ]; then
    echo "Building the sanitizer trees in the background (logs: $(qm_tree asan)/build.log, $(qm_tree tsan)/build.log) ..."
    qm_background_build asan
    asan_build=$!
    qm_background_build tsan
    tsan_build=$!
    background_builds="$asan_build $tsan_build"
    trap 'qm_stop_background_builds; exit 130' INT TERM
fi

if ! qm_build; then
    qm_stop_background_builds
    exit 1
fi

qm_ctest default

if [ "$trees" != default ]; then
    # The ThreadSanitizer tests are few; they run in the background beside the
    # AddressSanitizer ones, and their output follows those.
    if wait $tsan_build; then
        qm_ctest tsan >/dev/null 2>&1 &
        tsan_tests=$!
    else
        qm_not_built tsan
        tsan_tests=""
    fi
    if wait $asan_build; then
        echo
        echo "Unit tests and walks under AddressSanitizer and UndefinedBehaviorSanitizer ($(qm_tree asan)):"
        qm_ctest asan
    else
        qm_not_built asan
        cat "$(qm_tree asan)/ctest.out"
    fi
    [ -z "$tsan_tests" ] || wait $tsan_tests || true
    echo
    echo "Tests that start threads, under ThreadSanitizer ($(qm_tree tsan)):"
    cat "$(qm_tree tsan)/ctest.out"
    [ -z "$tsan_tests" ] || (cd "$(qm_tree tsan)" && sh "$QM_ROOT/scripts/skipped-tests.sh")
fi

# Adds up the summary lines of the runs ("... tests failed out of N").
status=0
passed=0
failed=0
for tree in $trees; do
    folder=$(qm_tree $tree)
    [ "$(cat "$folder/ctest.status" 2>/dev/null)" = 0 ] || status=1
    summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' \
        "$folder/ctest.out" | tail -n 1)
    if [ -n "$summary" ]; then
        set -- $summary
        failed=$((failed + $1))
        passed=$((passed + $2 - $1))
    else
        failed=$((failed + 1))
    fi
done

echo
if [ "$trees" = default ]; then
    echo "The normal build tree (./test.sh --all adds the address and thread sanitizers):"
else
    echo "All three build trees (normal, address and thread sanitizers):"
fi
echo "$passed passed, $failed failed"
exit $status
