#!/usr/bin/env bash
# The headless run draws the stored place and moment and says which: with a place in Location.plist and
# the clock stopped at a stored date, the snapshot's report names that place and that moment (a moment
# before AD 1 with its era); with nothing stored it says so. The picture replaces its target whole and
# never writes through, or removes, what is not a regular file there; with no display and no --snapshot
# it goes to the Pictures folder.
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

# A moment before AD 1 is reported with its era, in the user's locale: the clock stopped at 44 BC March 15,
# 12:00 UT (JD 1705426.0), nothing else stored.
mkdir -p "$home/bc"
python3 - "$home/bc" <<'PY'
import json, sys, time
now = 2440587.5 + time.time() / 86400
json.dump({"nowFlag": {"t": "bool", "v": False}, "julianDate": {"t": "double", "v": 1705426.0},
           "timeLastActive": {"t": "double", "v": now}}, open(sys.argv[1] + "/defaults.json", "w"))
PY
for case in "C.UTF-8|at Mar 15, 44 BC, 12:00" "de_DE.UTF-8|at 15.03.44 v. Chr., 12:00"; do
    lang="${case%%|*}"
    out="$(env "${preload[@]}" ORVELLA_HOME="$home/bc" LANG="$lang" "$exe" --snapshot "$home/bc/sky.png" --size 320x200 2>&1)" ||
        { echo "$out"; echo "FAIL: the run at 44 BC failed"; exit 1; }
    expect "Wrote the sky over 0° N 0° E (no place stored yet) ${case#*|}" "$out"
done
echo "a moment before AD 1: reported with its era"

snap() { env "${preload[@]}" "$@" 2>&1; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }
temporaries() { find "$home" -name '.*.tmp-*' | head -1; }

# The picture is written to a file of its own beside the target and renamed over it: a picture already
# there is replaced whole and keeps its permissions, and nothing else is left beside it.
chmod 0640 "$home/paris.png"
out="$(snap "$exe" --snapshot "$home/paris.png" --size 320x200)" || { echo "$out"; echo "FAIL: the rewrite failed"; exit 1; }
[ "$(stat -c %a "$home/paris.png")" = 640 ] || { echo "FAIL: the picture's permissions changed"; exit 1; }
is_png "$home/paris.png" || { echo "FAIL: no PNG after the rewrite"; exit 1; }
[ -z "$(temporaries)" ] || { echo "FAIL: $(temporaries) left behind"; exit 1; }
echo "an existing picture: replaced whole, its permissions kept"

# What is not a regular file at the target is left as it is and the write refused: a link planted at its
# name (the file it points to unchanged), a named pipe, a device node, a folder that does not exist.
echo "keep me" >"$home/victim.txt"
ln -s "$home/victim.txt" "$home/link.png"
mkfifo "$home/pipe.png"
targets=(link.png pipe.png)
if mknod "$home/null.png" c 1 3 2>/dev/null; then targets+=(null.png); fi
for target in "${targets[@]}" missing-folder/sky.png; do
    status=0
    out="$(snap "$exe" --snapshot "$home/$target" --size 320x200)" || status=$?
    [ "$status" -eq 1 ] || { echo "$out"; echo "FAIL: $target: exit status $status, not 1"; exit 1; }
    expect "orvella: cannot write $home/$target: " "$out"
    [ -z "$(temporaries)" ] || { echo "FAIL: $(temporaries) left behind"; exit 1; }
done
[ -L "$home/link.png" ] && [ "$(cat "$home/victim.txt")" = "keep me" ] || { echo "FAIL: the link or its file changed"; exit 1; }
[ -p "$home/pipe.png" ] || { echo "FAIL: the named pipe is gone"; exit 1; }
if [[ " ${targets[*]} " == *" null.png "* ]]; then
    [ -c "$home/null.png" ] || { echo "FAIL: the device node is gone"; exit 1; }
fi
[ ! -e "$home/missing-folder" ] || { echo "FAIL: a folder was made"; exit 1; }
echo "a link, a pipe, a device node, a missing folder: refused, left as they were (${targets[*]})"

# With no display and no --snapshot the picture goes to the Pictures folder, never to the working folder
# (where a link is planted at the old default name); with no Pictures folder, to the data folder.
mkdir -p "$home/cwd" "$home/pictures" "$home/user"
ln -s "$home/victim.txt" "$home/cwd/orvella-sky.png"
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home/user" XDG_CONFIG_HOME="$home/user/.config")
out="$(cd "$home/cwd" && snap "${nodisplay[@]}" XDG_PICTURES_DIR="$home/pictures" "$exe" --size 320x200)" ||
    { echo "$out"; echo "FAIL: the display-less run failed"; exit 1; }
expect "(320x200) to $home/pictures/orvella-sky.png" "$out"
is_png "$home/pictures/orvella-sky.png" || { echo "FAIL: no picture in the Pictures folder"; exit 1; }
out="$(cd "$home/cwd" && snap env -u XDG_PICTURES_DIR "${nodisplay[@]}" "$exe" --size 320x200)" ||
    { echo "$out"; echo "FAIL: the display-less run failed"; exit 1; }
expect "(320x200) to $home/orvella-sky.png" "$out"
is_png "$home/orvella-sky.png" || { echo "FAIL: no picture in the data folder"; exit 1; }
[ -L "$home/cwd/orvella-sky.png" ] && [ "$(cat "$home/victim.txt")" = "keep me" ] ||
    { echo "FAIL: the working folder's link or its file changed"; exit 1; }
echo "no display: the Pictures folder, else the data folder; the working folder untouched"
