#!/usr/bin/env bash
# The real program when it cannot start as asked. With its built-in data damaged or missing (a copy of the
# bundle with stars.db or dso.db damaged or gone, or no bundle folder at all) it names the file (on the
# terminal without a display, in an error window under X) and ends with status 3 before reading the
# settings: the stored settings keep every byte, no crash flag is set, nothing is added to the home.
# Damage that only a later read meets (the star tree's leaf pages) is named when it is met, and the run
# ends in order with status 3: the settings written back as at any quit, the crash flag cleared. A run
# for no time at all ("--run-for 0") is refused as a wrong argument.
# Usage: startup-check.sh <orvella executable>   (ORVELLA_RESOURCES: the bundle to copy)
set -euo pipefail
exe="$1"
bundle="${ORVELLA_RESOURCES:?the bundle folder}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && echo "$2"
    exit 1
}

# A bundle of links to the real one, with the named file replaced or removed.
make_bundle() {
    local dir="$work/bundle-$1"
    mkdir -p "$dir"
    for entry in "$bundle"/*; do ln -s "$entry" "$dir/"; done
    echo "$dir"
}

# A home with a stored setting and the first-run answer; its listing with checksums.
make_home() {
    local home="$work/home-$1"
    mkdir -p "$home"
    printf '{"equatorialGridFlag": {"t": "bool", "v": false}, "locationAuthorizationStatus": {"t": "int", "v": 4}}\n' \
        >"$home/defaults.json"
    echo "$home"
}
fingerprint() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# Each fault: the bundle, the file the message names, the words after it.
stars_garbage="$(make_bundle stars-garbage)"
rm "$stars_garbage/stars.db"
head -c 65536 /dev/zero | tr '\0' 'x' >"$stars_garbage/stars.db"
stars_cut="$(make_bundle stars-cut)"
rm "$stars_cut/stars.db"
head -c $(($(stat -L -c %s "$bundle/stars.db") / 2)) "$bundle/stars.db" >"$stars_cut/stars.db"
stars_gone="$(make_bundle stars-gone)"
rm "$stars_gone/stars.db"
dso_garbage="$(make_bundle dso-garbage)"
rm "$dso_garbage/dso.db"
head -c 4096 /dev/zero >"$dso_garbage/dso.db"

check_refused() {
    local name="$1" resources="$2" expected="$3"
    local home out status=0
    home="$(make_home "$name")"
    local before
    before="$(fingerprint "$home")"
    out="$(cd "$work" && env "${preload[@]}" ORVELLA_HOME="$home" ORVELLA_RESOURCES="$resources" \
        QT_QPA_PLATFORM=offscreen "$exe" --snapshot "$home/sky.png" --size 320x200 2>&1)" || status=$?
    [ "$status" -eq 3 ] || fail "$name: exit status $status, not 3" "$out"
    grep -qF "orvella: $expected" <<<"$out" || fail "$name: no \"orvella: $expected\" on the terminal" "$out"
    [ "$(fingerprint "$home")" = "$before" ] || fail "$name: the home changed" "$(ls -la "$home")"
    echo "$name: refused with status 3, the home untouched"
}

check_refused "damaged stars.db" "$stars_garbage" \
    "Orvella's built-in star catalogue $stars_garbage/stars.db is damaged (file is not a database)."
check_refused "cut stars.db" "$stars_cut" \
    "Orvella's built-in star catalogue $stars_cut/stars.db is damaged (database disk image is malformed)."
check_refused "missing stars.db" "$stars_gone" \
    "Orvella's built-in star catalogue $stars_gone/stars.db is missing. Reinstall Orvella."
check_refused "damaged dso.db" "$dso_garbage" \
    "Orvella's built-in deep-sky catalogue $dso_garbage/dso.db is damaged ("
check_refused "missing bundle" "$work/no-such-folder" \
    "Orvella's built-in data folder $work/no-such-folder is missing. Reinstall Orvella, or set ORVELLA_RESOURCES"

# Under X the same fault is an error window naming the file; Enter closes it and the run ends with 3.
if [ -z "${STARTUP_CHECK_INNER:-}" ]; then
    x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
    home="$(make_home window)"
    before="$(fingerprint "$home")"
    log="$work/window.txt"
    status=0
    "$x_server" -s "-screen 0 1024x768x24" env STARTUP_CHECK_INNER=1 bash -c '
        set -u
        env "$@" >"'"$log"'" 2>&1 &
        pid=$!
        for _ in $(seq 1 400); do
            window="$(xdotool search --name "^Orvella$" 2>/dev/null | head -1)"
            [ -n "$window" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        if [ -z "${window:-}" ]; then echo "no error window" >>"'"$log"'"; kill -KILL "$pid"; wait "$pid"; exit 90; fi
        import -window "$window" "'"$work"'/error-window.png" 2>/dev/null || true
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" || true
        xdotool key --clearmodifiers Return
        wait "$pid"
    ' check "${preload[@]}" ORVELLA_HOME="$home" ORVELLA_RESOURCES="$stars_garbage" QT_QPA_PLATFORM=xcb "$exe" \
        --size 640x480 || status=$?
    [ "$status" -eq 3 ] || fail "window: exit status $status, not 3" "$(cat "$log")"
    grep -qF "$stars_garbage/stars.db is damaged" "$log" || fail "window: the file is not named" "$(cat "$log")"
    [ "$(fingerprint "$home")" = "$before" ] || fail "window: the home changed"
    if [ -n "${STARTUP_CHECK_KEEP:-}" ]; then cp "$work/error-window.png" "$STARTUP_CHECK_KEEP"; fi
    echo "damaged stars.db under X: an error window, status 3, the home untouched"
fi

# Damage that start-up does not read: the pages of the star tree's leaves. The first view's walk meets
# it; the run ends with status 3 and no picture, the settings as they were with the crash flag cleared.
late="$(make_bundle late)"
rm "$late/stars.db"
cp "$bundle/stars.db" "$late/stars.db"
python3 - "$late/stars.db" <<'PY'
import sqlite3, sys
path = sys.argv[1]
db = sqlite3.connect(path)
size = db.execute("pragma page_size").fetchone()[0]
pages = [p for (p,) in db.execute(
    "select pageno from dbstat where name in ('tree_leaves', 'tree_leaves_parent')")]
db.close()
with open(path, "r+b") as f:
    for page in pages:
        f.seek((page - 1) * size)
        f.write(b"\xa5" * size)
PY
home="$(make_home late)"
status=0
out="$(cd "$work" && env "${preload[@]}" ORVELLA_HOME="$home" ORVELLA_RESOURCES="$late" QT_QPA_PLATFORM=offscreen \
    "$exe" --snapshot "$home/sky.png" --size 320x200 2>&1)" || status=$?
[ "$status" -eq 3 ] || fail "late damage: exit status $status, not 3" "$out"
grep -qF "orvella: Orvella's built-in star catalogue $late/stars.db is damaged (database disk image is malformed)" \
    <<<"$out" || fail "late damage: the file is not named" "$out"
[ ! -e "$home/sky.png" ] || fail "late damage: a picture was written"
python3 - "$home/defaults.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
if d.get("equatorialGridFlag") != {"t": "bool", "v": False}:
    sys.exit("FAIL: late damage: the stored setting is %r" % d.get("equatorialGridFlag"))
if d.get("crashed", {"v": False}).get("v") is not False:
    sys.exit("FAIL: late damage: the crash flag is %r" % d.get("crashed"))
PY
echo "damage met while drawing: named, status 3, no picture, settings kept and no crash flag"

# A run for no time at all never ended: it is a wrong argument now.
status=0
out="$(env "${preload[@]}" ORVELLA_HOME="$work/unused" "$exe" --run-for 0 2>&1)" || status=$?
[ "$status" -eq 2 ] || fail "--run-for 0: exit status $status, not 2" "$out"
[ "$out" = "orvella: --run-for expects a positive number of seconds, got 0
Try 'orvella --help' for the options." ] || fail "--run-for 0: the message" "$out"
[ ! -e "$work/unused" ] || fail "--run-for 0: a home was made"
echo "--run-for 0: refused with status 2"
