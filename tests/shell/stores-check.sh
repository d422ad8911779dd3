#!/usr/bin/env bash
# The real program and its documents folder: one run per folder, crash copies that keep the last good
# settings, no write through a planted link, and stores that stay within what is read back.
#  1. A second start on a folder in use (a window, then a headless run) says "Orvella is already running
#     with this folder", ends with status 4 and changes nothing; a window start brings the running window
#     forward; the first run then ends in order.
#  2. Seven crashes in a row (SIGKILL while running) leave one crash copy, holding the settings before
#     the first.
#  3. With copies from a clock that was once ahead, the copy a crash makes is kept and holds the settings.
#  4. A damaged Location.plist that is a link to another file: the file is left as it was (its mode too).
#  5. Oversized settings.json is not read and is kept; a defaults file near its limit is read back whole.
# Usage: stores-check.sh <orvella executable>
set -euo pipefail
x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
exe="$1"

if [ -z "${STORES_CHECK_INNER:-}" ]; then
    unset QT_QPA_PLATFORM
    exec env STORES_CHECK_INNER=1 "$x_server" -s "-screen 0 1280x800x24" bash "$0" "$exe"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi
run() { env "${preload[@]}" "$exe" "$@"; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY "${preload[@]}" "$exe" "$@"; }

log=""
fail() {
    echo "FAIL: $1"
    [ -n "$log" ] && [ -f "$log" ] && tail -40 "$log"
    exit 1
}

# good_store, holds_setting, crash_flag_set
source "$(cd "$(dirname "$0")" && pwd)/store-helpers.sh"

# Whether the store was wiped after a crash (it then names the copy of what it held) and flagged again.
wiped_and_flagged() {
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(d.get("crashed") != {"t": "bool", "v": True} or "crashCopy" not in d)' "$1" 2>/dev/null
}
copies() { find "$1" -maxdepth 1 -name 'defaults.json.crashed-*.bak' | sort; }
# Starts the window on $home in the background (pid in $pid, output in $log) and waits until it runs
# with its crash flag set; with "after-crash", until it has also handled the crash before it.
start_window() {
    log="$1"
    # (Not through run(): a function in the background would be a shell of its own, not the program.)
    ORVELLA_HOME="$home" env "${preload[@]}" "$exe" --size 640x480 --run-for 120 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 1200); do
        if [ "${2:-}" = after-crash ]; then
            grep -q "Crashed" "$log" && wiped_and_flagged "$home/defaults.json" && return 0
        else
            crash_flag_set "$home/defaults.json" && return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.05
    done
    kill -KILL "$pid"
    fail "the program did not set its crash flag within 60 s"
}

# ---- 1. a second start ----
home="$work/one"
mkdir "$home"
good_store "$home"
start_window "$work/first.txt"
for _ in $(seq 1 1200); do grep -q "^First frame" "$log" && break; sleep 0.05; done
grep -q "^First frame" "$log" || { kill -KILL "$pid"; fail "no first frame within 60 s"; }
# The first run is held still meanwhile (it keeps its lock): what changes in the folder is the second start's.
kill -STOP "$pid"
before="$(cd "$home" && find . -type f ! -name '*.txt' -printf '%p %s %T@\n' | sort | sha256sum)"
for kind in window headless; do
    log="$work/second-$kind.txt"
    status=0
    # (A start that does not refuse would run on: it is ended after a while.)
    if [ "$kind" = window ]; then
        ORVELLA_HOME="$home" timeout -s KILL 60 env "${preload[@]}" "$exe" --size 640x480 --run-for 5 \
            >"$log" 2>&1 || status=$?
    else
        ORVELLA_HOME="$home" timeout -s KILL 60 env -u DISPLAY "${preload[@]}" "$exe" \
            --snapshot "$home/second.png" --size 320x200 >"$log" 2>&1 || status=$?
    fi
    [ "$status" -eq 4 ] || { kill -KILL "$pid"; fail "the second start ($kind) ended with status $status"; }
    grep -qF "Orvella is already running with this folder ($home)" "$log" ||
        { kill -KILL "$pid"; fail "the second start ($kind) did not say why"; }
    [ ! -e "$home/second.png" ] || { kill -KILL "$pid"; fail "the second start drew a picture"; }
done
after="$(cd "$home" && find . -type f ! -name '*.txt' -printf '%p %s %T@\n' | sort | sha256sum)"
[ "$before" = "$after" ] || { kill -KILL "$pid"; fail "a second start changed the folder"; }
kill -CONT "$pid"
# Running again, the first run brings its window forward when another window start asks.
log="$work/second-raise.txt"
status=0
ORVELLA_HOME="$home" timeout -s KILL 60 env "${preload[@]}" "$exe" --size 640x480 --run-for 5 >"$log" 2>&1 ||
    status=$?
[ "$status" -eq 4 ] || { kill -KILL "$pid"; fail "the second start (raise) ended with status $status"; }
grep -q "its window was brought forward" "$log" || { kill -KILL "$pid"; fail "the running window was not asked"; }
log="$work/first.txt"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the first run ended with status $status"
holds_setting "$home/defaults.json" || fail "the first run lost its setting"
[ -z "$(copies "$home")" ] || fail "a crash copy was made: $(copies "$home")"
echo "a second start (window and headless) said so, changed nothing and ended with status 4;" \
    "a window start brought the running window forward"

# ---- 2. seven crashes ----
for crash in 1 2 3 4 5 6 7; do
    start_window "$work/crash-$crash.txt" "$([ "$crash" -gt 1 ] && echo after-crash)"
    kill -KILL "$pid"
    { wait "$pid"; } 2>/dev/null || true
done
log="$work/after-crashes.txt"
ORVELLA_HOME="$home" headless --snapshot "$work/after.png" --size 320x200 >"$log" 2>&1 || fail "the start after the crashes failed"
mapfile -t kept < <(copies "$home")
[ "${#kept[@]}" -eq 1 ] || fail "${#kept[@]} crash copies after seven crashes: ${kept[*]}"
holds_setting "${kept[0]}" || fail "the crash copy does not hold the settings before the first crash"
grep -qF "${kept[0]}" "$work/crash-2.txt" || { log="$work/crash-2.txt"; fail "the first crash's copy was not named"; }
echo "seven crashes: one copy, $(basename "${kept[0]}"), with the settings before the first"

# ---- 3. copies from a clock once ahead; 4. a planted link ----
home="$work/ahead"
mkdir "$home"
good_store "$home"
python3 - "$home" <<'PY'
import json, sys
home = sys.argv[1]
d = json.load(open(home + "/defaults.json"))
d["crashed"] = {"t": "bool", "v": True}
json.dump(d, open(home + "/defaults.json", "w"))
for day in range(1, 7):
    open(home + "/defaults.json.crashed-209901%02dT000000Z.bak" % day, "w").write("{}")
PY
printf 'not a property list' >"$work/notes.txt"
chmod 644 "$work/notes.txt"
ln -s "$work/notes.txt" "$home/Location.plist"
log="$work/ahead.txt"
ORVELLA_HOME="$home" headless --snapshot "$work/ahead.png" --size 320x200 >"$log" 2>&1 || fail "the start after a crash failed"
made="$(sed -n 's/.*The settings before the crash were kept as \(.*\)$/\1/p' "$log")"
[ -n "$made" ] && [ -f "$made" ] || fail "the copy named in the log ($made) is not there"
holds_setting "$made" || fail "the copy does not hold the settings"
[ "$(copies "$home" | wc -l)" -eq 5 ] || fail "$(copies "$home" | wc -l) copies kept, not 5"
echo "a clock once ahead: the new copy $(basename "$made") kept, five in all"
[ "$(cat "$work/notes.txt")" = "not a property list" ] || fail "the file behind the Location.plist link was changed"
[ "$(stat -c %a "$work/notes.txt")" = 644 ] || fail "the file behind the Location.plist link is now $(stat -c %a "$work/notes.txt")"
echo "a damaged Location.plist link: its target left as it was"

# ---- 5. sizes ----
home="$work/sizes"
mkdir -p "$home/orvella"
python3 - "$home" <<'PY'
import json, sys
home = sys.argv[1]
open(home + "/orvella/settings.json", "w").write('{"clientId":5' + " " * 1000000 + "}")
# About 1 MB of small entries: within the limit as written compactly, past it with any indentation.
d = {"key%05d" % i: {"t": "int", "v": i} for i in range(30000)}
d["equatorialGridFlag"] = {"t": "bool", "v": False}
d["locationAuthorizationStatus"] = {"t": "int", "v": 4}
open(home + "/defaults.json", "w").write(json.dumps(d, separators=(",", ":")))
PY
for pass in 1 2; do
    log="$work/sizes-$pass.txt"
    ORVELLA_HOME="$home" headless --snapshot "$work/sizes.png" --size 320x200 >"$log" 2>&1 || fail "the run failed"
    if grep -q "defaults file .* is larger than" "$log"; then fail "the defaults file was written past its limit"; fi
    [ ! -e "$home/defaults.json.bak" ] || fail "the defaults file was set aside"
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(d.get("key29999") != {"t":"int","v":29999})' \
        "$home/defaults.json" || fail "the defaults lost an entry"
done
grep -q "settings.json is larger than 4096 bytes and was not read" "$work/sizes-1.txt" || { log="$work/sizes-1.txt"; fail "the oversized settings.json was read"; }
[ "$(stat -c %s "$home/orvella/settings.json.bak")" -gt 1000000 ] || fail "the oversized settings.json was not kept"
echo "oversized settings.json kept unread; a defaults file near its limit read back whole"
