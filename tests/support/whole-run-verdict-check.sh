#!/usr/bin/env bash
# tests/run-whole-binaries.py judges a whole run as the launcher (gtest-verdict.sh) judges a ctest run, on
# its own: here it runs the fake programs of verdict-fakes/ directly (no launcher), each registered as a
# GoogleTest program in a small build folder of its own, and must fail a failing test, a skip that
# tests/allowed-skips.txt does not list and an end with status 0 before GoogleTest's summary, each saying
# so, and pass a whole run and a listed skip.
# Usage: whole-run-verdict-check.sh
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/../run-whole-binaries.py"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
fakes=(passes fails skips skips-listed ends-early)
for fake in "${fakes[@]}"; do
    echo "add_test([=[fake.$fake]=] \"$here/verdict-fakes/$fake.sh\" \"--gtest_filter=VerdictFake.*\")"
done >"$build/CTestTestfile.cmake"

failures=0
judge() { # FAKE fails|passes "WHAT THE SCRIPT SAYS"
    local out status past
    past="$([ "$2" = fails ] && echo failed || echo passed)"
    out="$("$script" --build "$build" --only "$1.sh" --jobs 1 2>&1)"
    status=$?
    if { [ "$2" = fails ] && [ "$status" -eq 0 ]; } || { [ "$2" = passes ] && [ "$status" -ne 0 ]; }; then
        echo "$out"
        echo "FAIL: run-whole-binaries.py gave status $status for $1.sh, which it should have $past"
        failures=$((failures + 1))
    elif ! grep -qF -- "$3" <<<"$out"; then
        echo "$out"
        echo "FAIL: run-whole-binaries.py $past $1.sh without saying \"$3\""
        failures=$((failures + 1))
    else
        echo "$1.sh: $past, saying \"$3\""
    fi
}
judge passes passes "ok   passes.sh"
judge fails fails "failed: VerdictFake.Fails"
judge skips fails "skipped without a listed reason: VerdictFake.SkipsWithoutAListedReason"
judge skips-listed passes "ok   skips-listed.sh"
judge ends-early fails "ended with status 0 without GoogleTest's summary"
[ "$failures" -eq 0 ] || exit 1
echo "run-whole-binaries.py judged each fake program as it should"
