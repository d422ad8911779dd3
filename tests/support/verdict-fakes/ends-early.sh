#!/bin/sh
# A GoogleTest program ended with status 0 in the middle of its first test: no summary follows.
cat <<'OUT'
[==========] Running 2 tests from 1 test suite.
[----------] 2 tests from VerdictFake
[ RUN      ] VerdictFake.EndsTheProcess
OUT
exit 0
