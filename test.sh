#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

preset="${ORVELLA_PRESET:-default}"
extra=()
if [ "${ORVELLA_WERROR:-OFF}" = "ON" ]; then extra+=(-DORVELLA_WERROR=ON); fi
# The same optimised code without debug information: a quicker build where nobody debugs (CI).
if [ "${ORVELLA_NO_DEBUG_INFO:-OFF}" = "ON" ]; then
    extra+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
fi

cmake --preset "$preset" "${extra[@]}"
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
# Each test program once more, whole, in one process and in a shuffled order (the seed is printed): a test
# that leaves a hook, a service or a global behind fails here, and so does an unlisted skip. (Not when
# ctest was given a selection.)
if [ "$#" -eq 0 ]; then
    build_dir=build
    if [ "$preset" = debug ]; then build_dir=build-debug; fi
    tests/run-whole-binaries.py --build "$build_dir"
fi
