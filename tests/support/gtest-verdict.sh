#!/usr/bin/env bash
# The launcher of every GoogleTest program under ctest (and so in tests/run-whole-binaries.py, which runs
# ctest's commands): runs the program and judges what its exit status does not say.
#  - A test that skipped fails the run unless tests/allowed-skips.txt names it: ctest counts a skip as a
#    pass, so a check that skips here would never be noticed.
#  - A run that ends with status 0 without GoogleTest's summary fails: something ended the process in the
#    middle of a test (an exit(0) reached from the code under test), and the tests after it never ran.
# ctest shows a test whose output holds GoogleTest's "[  SKIPPED ]" as skipped whatever its exit status
# (gtest_discover_tests sets that pattern), so those lines come through as "[  skipped ]"; ctest shows a
# test as skipped only by this launcher's line "gtest-verdict: allowed skip of <name>" (see
# orvella_discover_gtests in cmake/OrvellaHelpers.cmake).
# A listing of the tests (--gtest_list_tests, ctest's test discovery) passes through as it is.
# Usage: gtest-verdict.sh PROGRAM [ARGUMENT...]
set -uo pipefail
for arg in "$@"; do
    [ "$arg" = --gtest_list_tests ] && exec "$@"
done
allowed="$(cd "$(dirname "$0")/.." && pwd)/allowed-skips.txt"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# Standard output goes on as it comes (ctest shows it on a time-out too) and is read again at the end;
# standard error, where the program logs from any thread, passes beside it and never splits the summary.
"$@" | sed -u 's/^\[  SKIPPED \]/[  skipped ]/' | tee "$out"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"

if ! grep -qE '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran' "$out" ||
    ! grep -qE '^\[  PASSED  \] [0-9]+ tests?\.' "$out"; then
    echo "FAIL: $(basename "$1") ended with status 0 without GoogleTest's summary (a test ended the process?)"
    exit 1
fi
unlisted=()
while read -r name; do
    [ -n "$name" ] || continue
    if awk -v n="$name" '!/^[[:space:]]*#/ && $1 == n { found = 1 } END { exit !found }' "$allowed"; then
        echo "gtest-verdict: allowed skip of $name (tests/allowed-skips.txt)"
    else
        unlisted+=("$name")
    fi
done < <(sed -nE 's/^\[  skipped \] ([^ .]+\.[^ ,]+).*/\1/p' "$out" | sort -u)
if [ "${#unlisted[@]}" -gt 0 ]; then
    echo "FAIL: skipped without a reason listed in tests/allowed-skips.txt: ${unlisted[*]}"
    exit 1
fi
exit 0
