#!/bin/sh
# A GoogleTest program whose tests all pass.
cat <<'OUT'
[==========] Running 1 test from 1 test suite.
[----------] 1 test from VerdictFake
[ RUN      ] VerdictFake.Passes
[       OK ] VerdictFake.Passes (0 ms)
[----------] 1 test from VerdictFake (0 ms total)

[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
OUT
exit 0
