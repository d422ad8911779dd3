#!/usr/bin/env bash
# Runs a command under an Xvfb of its own and returns the command's status.
# `xvfb-run -a` picks its display by looking for lock files, and an X server told to find a free display
# (-displayfd alone) tries the numbers in use on its way: either way, servers starting at once (ctest -j)
# can end up sharing a display or taking a running server's socket, and a test loses its display. Here
# the starts take turns (a lock file), each picks a number no server holds and waits until its server
# accepts connections before the next start.
# Usage: with-xvfb.sh [-s "<Xvfb arguments>"] <command> [arguments...]
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
    server_args="$2"
    shift 2
fi
dir="$(mktemp -d)"
mkfifo "$dir/display"
xvfb=""
stop() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap stop EXIT

exec 9>>/tmp/.orvella-xvfb.lock
flock 9
number=200
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
# shellcheck disable=SC2086
Xvfb ":$number" -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 9>&- >"$dir/xvfb.log" 2>&1 &
xvfb=$!
display=""
read -r display <"$dir/display" || true
flock -u 9
exec 9>&-
if [ -z "$display" ]; then
    cat "$dir/xvfb.log" >&2
    echo "with-xvfb.sh: Xvfb did not start on :$number" >&2
    exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
# A command that failed may have lost its server: say what the server said.
if [ "$status" -ne 0 ] && [ -s "$dir/xvfb.log" ]; then
    echo "with-xvfb.sh: Xvfb on :$display said:" >&2
    cat "$dir/xvfb.log" >&2
fi
exit "$status"
