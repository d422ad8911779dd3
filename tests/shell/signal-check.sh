#!/usr/bin/env bash
# The real program under Xvfb ends in order on SIGTERM, SIGINT and SIGHUP: once its sky is drawn, each
# signal ends it with status 0, the settings written and the crash flag cleared;
# the next start keeps a stored setting instead of wiping the store as after a crash. After a real crash
# (SIGKILL) the next start copies the store beside itself before clearing it. In the sanitizer build each
# end is also LeakSanitizer's check: a leak makes the status non-zero.
# Usage: signal-check.sh <orvella executable>
# The exit is awaited, not timed (its time is printed); SIGNAL_CHECK_SECONDS (default 60) only ends a run
# that hangs, before ctest's own time-out would.
set -euo pipefail
# An X server of its own for each run (tests/support/with-x-server.sh).
x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
exe="$1"

if [ -z "${SIGNAL_CHECK_INNER:-}" ]; then
    unset QT_QPA_PLATFORM
    exec env SIGNAL_CHECK_INNER=1 "$x_server" -s "-screen 0 1280x800x24" bash "$0" "$exe"
fi

# Job control: background jobs keep the default SIGINT instead of ignoring it.
set -m
limit="${SIGNAL_CHECK_SECONDS:-60}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export ORVELLA_HOME="$home"
# The check reads the informational lines (the quit by signal) too.
export ORVELLA_VERBOSE=1
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

# Each run writes its own log, so a run never reads the lines of the one before.
log=""
fail() {
    echo "FAIL: $1"
    [ -n "$log" ] && [ -f "$log" ] && tail -40 "$log"
    exit 1
}

# A stored setting the program reads and writes back: the equatorial grid off (it is on by default); the
# first-run answer is there too, as after a first start (the first-run pages hold back the first frame).
cat >"$home/defaults.json" <<'JSON'
{"equatorialGridFlag": {"t": "bool", "v": false}, "locationAuthorizationStatus": {"t": "int", "v": 4}}
JSON

check_store() {
    python3 - "$home/defaults.json" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
if d.get("equatorialGridFlag") != {"t": "bool", "v": False}:
    sys.exit("FAIL (%s): the stored setting is %r" % (sys.argv[2], d.get("equatorialGridFlag")))
if d.get("crashed") != {"t": "bool", "v": False}:
    sys.exit("FAIL (%s): the crash flag is %r" % (sys.argv[2], d.get("crashed")))
PY
}

for signal in TERM INT HUP; do
    log="$home/run-$signal.txt"
    env "${preload[@]}" "$exe" --size 800x600 --run-for 120 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 1200); do
        grep -q "^First frame" "$log" && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its first frame"
        sleep 0.05
    done
    grep -q "^First frame" "$log" || { kill -KILL "$pid"; fail "no first frame within 60 s"; }
    start=$(date +%s%N)
    kill -s "$signal" "$pid"
    while kill -0 "$pid" 2>/dev/null; do
        if (($(date +%s%N) - start > limit * 1000000000)); then
            kill -KILL "$pid"
            fail "hangs: still running $limit s after SIG$signal"
        fi
        sleep 0.02
    done
    status=0
    wait "$pid" || status=$?
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
    grep -q "Received SIG$signal, quitting" "$log" || fail "no quit logged for SIG$signal"
    check_store "after SIG$signal"
    echo "SIG$signal: ended in order after $elapsed ms"
done

# The next start finds no crash and keeps the setting.
log="$home/next-start.txt"
env "${preload[@]}" "$exe" --size 800x600 --quit-after-first-frame >"$log" 2>&1 || fail "the next start failed"
if grep -q "Crashed, clearing settings" "$log"; then fail "the next start took the run for a crash"; fi
check_store "next start"
echo "next start kept the stored setting"

# A real crash (SIGKILL cannot be handled) leaves the flag set: the next start keeps a copy of the store
# beside it, names it in the log, and only then clears the settings.
log="$home/crash.txt"
env "${preload[@]}" "$exe" --size 800x600 --run-for 120 >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
    grep -q "^First frame" "$log" && break
    sleep 0.05
done
grep -q "^First frame" "$log" || { kill -KILL "$pid"; fail "no first frame within 60 s"; }
kill -KILL "$pid"
{ wait "$pid"; } 2>/dev/null || true
log="$home/after-crash.txt"
# The wiped store brings the first-run pages back, which hold back the first frame: the run is awaited
# until it has read the settings, then ended by SIGTERM.
env "${preload[@]}" "$exe" --size 800x600 --run-for 120 >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 $((limit * 20))); do
    grep -q "The settings before the crash were kept as" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -s TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the start after a crash ended with status $status"
grep -q "Crashed, clearing settings" "$log" || fail "the crash was not noticed"
backup="$(sed -n 's/.*The settings before the crash were kept as \(.*\)$/\1/p' "$log")"
[ -n "$backup" ] && [ -f "$backup" ] || fail "no copy of the settings named in the log"
[ "$(dirname "$backup")" = "$home" ] || fail "the copy $backup is not beside the store"
python3 - "$backup" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
if d.get("equatorialGridFlag") != {"t": "bool", "v": False} or d.get("crashed") != {"t": "bool", "v": True}:
    sys.exit("FAIL: the copy does not hold the settings before the crash: %r" % d)
PY
echo "after a crash: the old settings kept in $(basename "$backup")"
