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
