#!/usr/bin/env bash
# The headless run draws the stored place and moment and says which: with a place in Location.plist and
# the clock stopped at a stored date, the snapshot's report names that place and that moment; with
# nothing stored it says so.
# Usage: snapshot-check.sh <orvella executable>
set -euo pipefail
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export ORVELLA_HOME="$home" TZ=UTC LANG=C.UTF-8
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

expect() {
    if ! grep -qF "$1" <<<"$2"; then
        echo "$2"
        echo "FAIL: no \"$1\" in the report"
        exit 1
    fi
}

out="$(env "${preload[@]}" "$exe" --snapshot "$home/empty.png" --size 320x200 2>&1)" || { echo "$out"; echo "FAIL: the run failed"; exit 1; }
expect "Wrote the sky over 0° N 0° E (no place stored yet) at " "$out"
echo "nothing stored: reported as such"

# Paris, and the clock stopped at JD 2451545.0 (2000-01-01 12:00 UT).
python3 - "$home" <<'PY'
import json, math, plistlib, sys
home = sys.argv[1]
place = {"latitude": math.radians(48.8566), "longitude": math.radians(2.3522), "useLocationManager": False}
open(home + "/Location.plist", "wb").write(plistlib.dumps(place, fmt=plistlib.FMT_BINARY))
# Active a moment ago, so the clock is not put back to now as after a long absence.
import time
now = 2440587.5 + time.time() / 86400
json.dump({"nowFlag": {"t": "bool", "v": False}, "julianDate": {"t": "double", "v": 2451545.0},
           "timeLastActive": {"t": "double", "v": now}}, open(home + "/defaults.json", "w"))
PY
out="$(env "${preload[@]}" "$exe" --snapshot "$home/paris.png" --size 320x200 2>&1)" || { echo "$out"; echo "FAIL: the run failed"; exit 1; }
# (The locale's time format may put a narrow no-break space before "PM".)
expect "Wrote the sky over 48.857° N 2.3522° E at Jan 1, 2000, 12:00" "$out"
# Paris lies in another zone than the computer (UTC here): the time names its zone.
expect "PM UTC (320x200) to $home/paris.png" "$out"
[ -s "$home/paris.png" ] || { echo "FAIL: no picture"; exit 1; }
if cmp -s "$home/empty.png" "$home/paris.png"; then echo "FAIL: the same picture for both"; exit 1; fi
echo "stored place and date: drawn and reported"
