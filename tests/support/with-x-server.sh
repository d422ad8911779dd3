#!/usr/bin/env bash
# Runs a command with DISPLAY set to an Xvfb of its own. The server picks a free display number itself
# (-displayfd) and names it once it accepts connections, so checks started side by side never race for a
# number as "xvfb-run -a" does (two runs taking one number, one client then meeting the other's server).
# -noreset: the program's short first connections (the screen's resolution, the driver warm-up) would
# otherwise make the server reset as they close, dropping the window's connection made meanwhile.
# Usage: with-x-server.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
set -euo pipefail
args=""
if [ "${1:-}" = "-s" ]; then
    args="$2"
    shift 2
fi
dir="$(mktemp -d)"
mkfifo "$dir/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp -noreset $args 3>"$dir/display" 2>"$dir/log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
number=""
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
    cat "$dir/log" >&2
    echo "with-x-server.sh: Xvfb did not start" >&2
    exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
if ! kill -0 "$server" 2>/dev/null; then
    echo "with-x-server.sh: Xvfb on :$number ended before the command did:" >&2
    cat "$dir/log" >&2
fi
exit "$status"
