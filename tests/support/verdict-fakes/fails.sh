#!/bin/sh
# A GoogleTest program one of whose tests fails: its summary says so and it ends with status 1.
cat <<'OUT'
[==========] Running 2 tests from 1 test suite.
[----------] 2 tests from VerdictFake
[ RUN      ] VerdictFake.Passes
[       OK ] VerdictFake.Passes (0 ms)
[ RUN      ] VerdictFake.Fails
verdict-fakes/fails.sh:1: Failure
Expected equality of these values:
  1
  2
[  FAILED  ] VerdictFake.Fails (0 ms)
[----------] 2 tests from VerdictFake (0 ms total)

[==========] 2 tests from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] VerdictFake.Fails

 1 FAILED TEST
OUT
exit 1
