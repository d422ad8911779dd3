#!/usr/bin/env bash
# Installs the dependencies, builds Orvella and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

if [ -x build/src/orvella ]; then
    exec build/src/orvella "$@"
else
    echo "Everything built, but the application itself is not built yet: only the libraries, tests and benchmarks exist so far."
fi
