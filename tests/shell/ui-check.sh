#!/usr/bin/env bash
# The real program under Xvfb, twice on one fresh documents folder.
# 1. As a newcomer, with the keyboard alone (window-check.py): the first-run pages on top and readable,
#    the almanac opaque over the catalogue, Ctrl+Q quitting with the settings written.
# 2. With --ui-check: it waits for the first frame, checks the sky is drawn, opens each menu and the time
#    panel, and quits; then the settings must be written with the crash flag cleared.
# Usage: ui-check.sh <orvella executable>
# ORVELLA_WINDOW_CHECK_SHOTS=<folder> keeps the screenshots of the first part; docs/window-check/ shows
# the first-run page and the almanac over the catalogue as the check once saw them (reduced to 640x400),
# to look at: nothing compares them (the sky and the clock differ from run to run).
set -euo pipefail
# An X server of its own for each run (tests/support/with-x-server.sh).
x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export ORVELLA_HOME="$home"
unset QT_QPA_PLATFORM

# ORVELLA_UI_CHECK_PRELOAD (the sanitizer build) is preloaded into the program only, not into Xvfb.
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
"$x_server" -s "-screen 0 1280x800x24" python3 "$here/window-check.py" "$exe" "$home" || {
    echo "FAIL: the window check"
    exit 1
}

out="$("$x_server" -s "-screen 0 1280x800x24" env "${preload[@]}" "$exe" --size 1280x800 --ui-check 2>&1)" || {
    echo "$out"
    echo "FAIL: the program ended with an error"
    exit 1
}
echo "$out" | grep -E "^(UI check|First frame)"
for line in "First frame" "UI check: sky drawn" "UI check: menu 2 shown" "UI check: menu 3 shown" \
    "UI check: menu 1 shown" "UI check: time panel shown" "UI check: done"; do
    if ! grep -q "^$line" <<<"$out"; then
        echo "$out"
        echo "FAIL: missing \"$line\""
        exit 1
    fi
done

defaults="$home/defaults.json"
[ -f "$defaults" ] || { echo "FAIL: no $defaults"; exit 1; }
python3 - "$defaults" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
crashed = d.get("crashed")
if crashed != {"t": "bool", "v": False}:
    sys.exit("FAIL: crashed flag is %r" % (crashed,))
if d.get("runCount", {}).get("v", 0) < 1:
    sys.exit("FAIL: no run counted")
print("settings written, crash flag cleared")
PY
