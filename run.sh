#!/usr/bin/env bash
# Installs the dependencies, builds Orvella and starts it. With no display, the same start-up runs
# off-screen and writes a PNG of the sky for the current time and place (orvella-sky.png in the Pictures
# folder, else in Orvella's data folder, or the file given with --snapshot FILE), saying where it wrote it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
    echo "No display: starting Orvella off-screen to draw the sky."
fi
exec build/src/orvella "$@"
