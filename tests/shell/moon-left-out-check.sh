#!/usr/bin/env bash
# The real program under Xvfb opens and ends in order over a stored moons copy whose Moon the object
# model cannot make: the built-in moons file with the Moon's record (m301) changed: no orbit, a null
# orbit, a satellite orbit with junk lines, no names, or no record at all. Each of these once stopped
# every start in the full-moon angle ("Fatal error: ... needs the Earth and the Moon", status 134). The
# sky's Moon is the built-in one for the whole run, whatever the stored copy holds: the features that
# need it (the lunar eclipses; the moonlight in the sky's brightness, which the planetary events ask for
# at the stored place) keep it, and a run that logs either left out fails; the first frame is drawn, the
# first notification pass runs, the run ends with status 0 on SIGTERM, and so does the next start. Each
# run is awaited, not timed: the loop only ends a run that never gets there.
# Usage: moon-left-out-check.sh <orvella executable>   (ORVELLA_RESOURCES: the bundle)
set -euo pipefail
exe="$1"
bundle="${ORVELLA_RESOURCES:?the bundle folder}"

if [ -z "${MOON_CHECK_INNER:-}" ]; then
    unset QT_QPA_PLATFORM
    x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
    exec env MOON_CHECK_INNER=1 "$x_server" -s "-screen 0 1280x800x24" bash "$0" "$exe"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8 ORVELLA_VERBOSE=1
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && [ -f "$2" ] && grep -v '^\[info\]\|^\[debug\]' "$2" | tail -40
    exit 1
}

# The stored copies count (the last run was this version); no data server answers.
version="$(python3 -c 'import plistlib, sys; print(plistlib.load(open(sys.argv[1], "rb"))["CFBundleShortVersionString"])' \
    "$bundle/Info.plist")"

python3 - "$bundle/moons.json" "$work" <<'PY'
import copy, json, sys
base = json.load(open(sys.argv[1]))
def variant(name, change):
    d = copy.deepcopy(base)
    moon = [o for o in d["objects"] if o.get("names", {}).get("uniqueId") == "m301"]
    assert len(moon) == 1, "the built-in moons file has no single Moon"
    change(d, moon[0])
    json.dump(d, open("%s/moons-%s.json" % (sys.argv[2], name), "w"))
variant("no-orbit", lambda d, m: m.pop("orbit"))
variant("null-orbit", lambda d, m: m.__setitem__("orbit", None))
variant("junk-satellite-orbit",
        lambda d, m: m.__setitem__("orbit", {"className": "OrbitSGP4", "line1": "junk", "line2": "junk"}))
variant("no-names", lambda d, m: m.pop("names"))
variant("no-record", lambda d, m: d["objects"].remove(m))
PY

# One start: once the first frame is drawn and the first notification pass is over (on a first start it
# works out the lunar eclipses: the full-moon angle needs the Moon), SIGTERM ends it; it must end with
# status 0.
start() {
    local name="$1" home="$2" log="$3" first="$4" status=0 pid
    env "${preload[@]}" ORVELLA_HOME="$home" "$exe" --size 800x600 --run-for 300 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 3000); do
        grep -q "^First frame" "$log" && [ "$(grep -cE '={82}' "$log")" -ge 2 ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then kill -s TERM "$pid"; fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status" "$log"
    ! grep -q "Fatal error" "$log" || fail "$name: a fatal error" "$log"
    grep -q "^First frame" "$log" || fail "$name: no first frame" "$log"
    [ "$(grep -cE '={82}' "$log")" -ge 2 ] || fail "$name: no notification pass" "$log"
    # A first start has no pending notifications, so its pass works out the lunar eclipses.
    [ "$first" != yes ] || grep -q "moon\.eclipse  " "$log" || fail "$name: no lunar eclipse pass" "$log"
    ! grep -q "Lunar eclipses are left out" "$log" || fail "$name: the lunar eclipses left out" "$log"
    ! grep -q "The sky brightness is without moonlight" "$log" || fail "$name: the moonlight left out" "$log"
}

for name in no-orbit null-orbit junk-satellite-orbit no-names no-record; do
    home="$work/home-$name"
    mkdir -p "$home"
    printf '{"lastVersionRun": {"t": "string", "v": "%s"}, "dataServerAddress": {"t": "string", "v": "http://127.0.0.1:9"}, "locationAuthorizationStatus": {"t": "int", "v": 4}}\n' \
        "$version" >"$home/defaults.json"
    cp "$work/moons-$name.json" "$home/moons.json"
    # A stored place (Paris): the planetary events then ask for the sky's brightness, which needs the Moon.
    python3 -c 'import math, plistlib, sys
place = {"latitude": math.radians(48.8566), "longitude": math.radians(2.3522), "useLocationManager": False}
open(sys.argv[1], "wb").write(plistlib.dumps(place, fmt=plistlib.FMT_BINARY))' "$home/Location.plist"
    start "$name" "$home" "$work/run-$name.txt" yes
    start "$name (next start)" "$home" "$work/next-$name.txt" no
    echo "$name: opened and ended with status 0 twice; the Moon kept"
done
