#!/usr/bin/env bash
# Runs a command under an Xvfb of its own and returns the command's status.
# `xvfb-run -a` picks its display by looking for lock files; when several start at once (ctest -j), two
# commands can end up on one server, and the first to finish takes the display from under the other.
# Here the server picks a free display itself (-displayfd) and says which once it accepts connections.
# Usage: with-xvfb.sh [-s "<Xvfb arguments>"] <command> [arguments...]
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
    server_args="$2"
    shift 2
fi
dir="$(mktemp -d)"
mkfifo "$dir/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
stop() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap stop EXIT
display=""
read -r display <"$dir/display" || true
if [ -z "$display" ]; then
    cat "$dir/xvfb.log" >&2
    echo "with-xvfb.sh: Xvfb did not start" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
