#!/usr/bin/env bash
# The launcher of the GoogleTest programs (gtest-verdict.sh) judged on a small fake program whose exit
# status says it passed: it must fail the run and say why. A fake whose tests all pass must still pass,
# so a launcher that failed everything would not do.
# Usage: gtest-verdict-check.sh FAKE "WHAT THE VERDICT SAYS"   (FAKE: a program in verdict-fakes/)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/verdict-fakes/$1"
expected="$2"

out="$("$here/gtest-verdict.sh" "$fake" 2>&1)"
status=$?
echo "$out"
if [ "$status" -eq 0 ]; then
    echo "FAIL: the launcher passed $1 (status 0)"
    exit 1
fi
if ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: the launcher failed $1 without saying \"$expected\""
    exit 1
fi
if ! control="$("$here/gtest-verdict.sh" "$here/verdict-fakes/passes.sh" 2>&1)"; then
    echo "$control"
    echo "FAIL: the launcher failed a program whose tests all passed"
    exit 1
fi
echo "the launcher failed $1 (status $status) and passed a whole run"
