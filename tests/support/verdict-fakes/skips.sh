#!/bin/sh
# A GoogleTest program whose only test skips, without a reason listed in tests/allowed-skips.txt.
cat <<'OUT'
[==========] Running 1 test from 1 test suite.
[----------] 1 test from VerdictFake
[ RUN      ] VerdictFake.SkipsWithoutAListedReason
verdict-fakes/skips.sh:1: Skipped

[  SKIPPED ] VerdictFake.SkipsWithoutAListedReason (0 ms)
[----------] 1 test from VerdictFake (0 ms total)

[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 0 tests.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] VerdictFake.SkipsWithoutAListedReason
OUT
exit 0
