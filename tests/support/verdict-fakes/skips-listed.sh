#!/bin/sh
# A GoogleTest program one of whose tests skips for a reason listed in tests/allowed-skips.txt.
cat <<'OUT'
[==========] Running 2 tests from 1 test suite.
[----------] 2 tests from VerdictFake
[ RUN      ] VerdictFake.Passes
[       OK ] VerdictFake.Passes (0 ms)
[ RUN      ] VerdictFake.SkipsForAListedReason
verdict-fakes/skips-listed.sh:1: Skipped

[  SKIPPED ] VerdictFake.SkipsForAListedReason (0 ms)
[----------] 2 tests from VerdictFake (0 ms total)

[==========] 2 tests from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] VerdictFake.SkipsForAListedReason
OUT
exit 0
