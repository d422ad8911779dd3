#!/usr/bin/env bash
# The launcher of the GoogleTest programs (gtest-verdict.sh) judged on a small fake program: it must give
# the verdict expected, fail or pass, and say why. A fake whose tests all pass must pass as well, so a
# launcher that failed everything would not do.
# Usage: gtest-verdict-check.sh FAKE fails|passes "WHAT THE LAUNCHER SAYS"   (FAKE: a program in
# verdict-fakes/)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/verdict-fakes/$1"
verdict="$2"
expected="$3"

out="$("$here/gtest-verdict.sh" "$fake" 2>&1)"
status=$?
echo "$out"
case "$verdict" in
fails)
    if [ "$status" -eq 0 ]; then
        echo "FAIL: the launcher passed $1 (status 0)"
        exit 1
    fi
    ;;
passes)
    if [ "$status" -ne 0 ]; then
        echo "FAIL: the launcher failed $1 (status $status)"
        exit 1
    fi
    ;;
*)
    echo "FAIL: the verdict expected is \"fails\" or \"passes\", not \"$verdict\""
    exit 1
    ;;
esac
if ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: the launcher $([ "$verdict" = fails ] && echo failed || echo passed) $1 without saying \"$expected\""
    exit 1
fi
if ! control="$("$here/gtest-verdict.sh" "$here/verdict-fakes/passes.sh" 2>&1)"; then
    echo "$control"
    echo "FAIL: the launcher failed a program whose tests all passed"
    exit 1
fi
echo "the launcher $([ "$verdict" = fails ] && echo "failed $1 (status $status)" || echo "passed $1") and passed a whole run"
