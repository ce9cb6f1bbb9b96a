#!/bin/sh
# Lists the tests of the last CTest run that skipped themselves, each with the
# reason it gave. Run in the build folder (test.sh does, after CTest).
log=Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
reasons=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); test = $0; next }
    /: Skipped$/ { want = 1; next }
    want { reasons[test] = $0; want = 0; next }
    END { for (t in reasons) print "  " t ": " reasons[t] }
' "$log" | sort)
[ -n "$reasons" ] || exit 0
printf '\nSkipped tests and why:\n%s\n' "$reasons"
