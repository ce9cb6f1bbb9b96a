#!/bin/sh
# Builds Quillmark and runs every test headless: the tests of the normal
# build, then the sanitizer tests (labelled "sanitizer") in build trees of
# their own beside it, build-asan (AddressSanitizer and
# UndefinedBehaviorSanitizer) and build-tsan (ThreadSanitizer), which are
# built while the normal tests run. Ends with the reason of every skipped
# test and one line that counts the tests of all three trees.
set -e
QM_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$QM_ROOT/scripts/deps.sh"
qm_install_test_deps
qm_install_optional_deps
qm_build

# The sanitizer trees build at a lower priority than the tests, so that the
# walks keep their pace.
log="$QM_ROOT/build/sanitizer-trees.log"
echo "Building the sanitizer trees in the background (log: $log) ..."
(
    for sanitizer in address thread; do
        nice -n 10 sh -c ". '$QM_ROOT/scripts/deps.sh'; QM_ROOT='$QM_ROOT'; qm_build_sanitizer_tree $sanitizer" ||
            exit 1
    done
) >"$log" 2>&1 &
trees=$!

status=0
passed=0
failed=0
# Runs CTest in the folder $1 with the further arguments; adds up its
# summary line ("... tests failed out of N") and keeps its exit status.
qm_ctest() {
    folder=$1
    shift
    (
        cd "$folder"
        { QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"; echo $? >ctest.status; } |
            tee ctest.out
        # CTest counts skipped tests; their reasons come from the tests' own words.
        sh "$QM_ROOT/scripts/skipped-tests.sh"
    ) || true
    [ "$(cat "$folder/ctest.status")" = 0 ] || status=1
    summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$folder/ctest.out" | tail -n 1)
    if [ -n "$summary" ]; then
        set -- $summary
        failed=$((failed + $1))
        passed=$((passed + $2 - $1))
    else
        failed=$((failed + 1))
    fi
}

qm_ctest "$QM_ROOT/build"

if wait $trees; then
    for sanitizer in address thread; do
        echo
        echo "Sanitizer tests in $(qm_sanitizer_tree $sanitizer):"
        qm_ctest "$(qm_sanitizer_tree $sanitizer)" -L sanitizer
    done
else
    tail -n 60 "$log"
    echo "The sanitizer trees could not be built (see $log)."
    status=1
    failed=$((failed + 1))
fi

echo
echo "All three build trees (normal, address and thread sanitizers):"
echo "$passed passed, $failed failed"
exit $status
