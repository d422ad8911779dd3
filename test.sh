#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

preset="${ORVELLA_PRESET:-default}"
extra=()
if [ "${ORVELLA_WERROR:-OFF}" = "ON" ]; then extra+=(-DORVELLA_WERROR=ON); fi

cmake --preset "$preset" "${extra[@]}"
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
