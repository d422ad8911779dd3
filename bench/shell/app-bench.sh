#!/usr/bin/env bash
# Times the whole program as a person in front of the screen sees it: an outside observer
# (screen_watch, built with the benchmarks) launches it on an X server of its own (Xvfb at 1920x1080,
# Mesa's software GL driver) and reads the screen back at each of the server's damage reports. Nothing
# is asked of the program for these figures; the kernel gives its CPU and peak memory.
#   1. five launches of 8 s each, as a returning user starts it (a home made by one untimed first
#      launch, copied afresh for each run; --frame-log holds the sky's clock at the launch moment, so a
#      finished sky stops changing). Of each run, from the launch (just before the fork):
#      - window: the program's window first on screen (the loading screen);
#      - first sky: the first screen with the sky showing through the loading screen as it fades out;
#      - visible sky (the headline): the loading screen gone, its picture's opacity at zero: no pixel of
#        its texts lighter than the finished sky at that place;
#      - complete sky: the screen's last change, from which it stays pixel-stable to the end of the run;
#      - CPU while still: the process's CPU (all threads) from the complete sky to the end of the run;
#      - peak memory: the maximum resident set of the run;
#      - black frames: paints of the window with neither sky nor loading screen (the program's own frame
#        log, which also gives its own time of the loading screen's end for comparison; must stay 0).
#      Single runs vary on a shared machine: the medians are the figures to compare, each with the
#      machine's load average (1 minute) at the runs' starts. A run whose screen never showed the sky
#      with the loading screen gone (a machine too busy for the 8 s) has no figures to give: the bench
#      then prints no medians and ends with status 1.
#   2. the frame while the sky moves (the program drawing one frame as soon as the last is shown): the
#      program's own time per frame and CPU per frame over 300 frames (from 5 s after its first frame),
#      with the load at the start.
# Never part of CI: the figures depend on the machine and its load.
# Usage: bench/shell/app-bench.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
exe="$build/src/orvella"
watch="$build/bench/shell/screen_watch"
for f in "$exe" "$watch"; do
    [ -x "$f" ] || { echo "No $f: build first (cmake --build $build --target orvella screen_watch)"; exit 1; }
done
xserver=(tests/support/with-x-server.sh -s "-screen 0 1920x1080x24 -wr")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
load() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "n/a" }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

# The home of a returning user: the first-run pages answered (they would cover the sky), then one
# untimed launch that leaves what a first start writes (its settings among them).
template="$work/template"
mkdir -p "$template"
printf '{"locationAuthorizationStatus": {"t": "int", "v": 4}}\n' >"$template/defaults.json"
ORVELLA_HOME="$template" "${xserver[@]}" "$exe" --size 1920x1080 --run-for 6 >/dev/null 2>&1 ||
    echo "(the first launch ended with status $?)"

echo "== launch to the sky on screen, 1920x1080, 5 launches (a returning user's start)"
declare -A all
loads=()
skyless=() # why a run has no figures
for i in 1 2 3 4 5; do
    home="$work/home$i"
    cp -a "$template" "$home"
    report="$work/report$i" log="$work/log$i"
    loads+=("$(load)")
    ORVELLA_HOME="$home" "${xserver[@]}" "$watch" --report "$report" --seconds 8 -- \
        "$exe" --size 1920x1080 --frame-log >"$log" 2>&1 || true
    # The program's own time of the loading screen's end: its first paint of the sky with no cover.
    own="$(awk '/^Frame log .*sky frame/ && !/under the loading screen/ { print $3; exit }' "$log")"
    black="$(grep -c '^Frame log .*black' "$log" || true)"
    for k in window first-sky visible-sky complete still-cpu peak-rss-kib; do
        all[$k]+="$(field "$k" "$report") "
    done
    all[black]+="$black "
    all[peak-mib]+="$(field peak-rss-kib "$report" | awk '{ printf "%.0f", $1 / 1024 }') "
    echo "run $i (load ${loads[-1]}): window $(field window "$report") s, first sky $(field first-sky "$report") s," \
        "visible sky $(field visible-sky "$report") s (the program's own log: ${own:-none} s)," \
        "complete $(field complete "$report") s, CPU while still $(field still-cpu "$report") of a core," \
        "peak $(field peak-rss-kib "$report") KiB, black frames $black"
    # Such a run's "complete" is the loading screen's last change, and its CPU the loading screen's.
    if ! [[ "$(field first-sky "$report")" =~ ^[0-9.]+$ ]]; then
        skyless+=("run $i never showed the sky")
    elif ! [[ "$(field visible-sky "$report")" =~ ^[0-9.]+$ ]]; then
        skyless+=("run $i never showed the sky with the loading screen gone")
    fi
done
if [ "${#skyless[@]}" -gt 0 ]; then
    printf 'app-bench: %s within its 8 s.\n' "${skyless[@]}" >&2
    echo "app-bench: refused: no medians from runs that never saw the sky (loads" \
        "$(printf '%s\n' "${loads[@]}" | range)); measure on a quieter machine." >&2
    exit 1
fi
loadrange="load $(printf '%s\n' "${loads[@]}" | range)"
summary() { # label key unit
    local values
    values="$(tr ' ' '\n' <<<"${all[$2]}" | grep -E '^[0-9.]+$' || true)"
    echo "$1, median: $(median <<<"$values")$3 (runs $(range <<<"$values")$3; $loadrange)"
}
summary "Launch -> visible sky (the loading screen gone)" visible-sky " s"
summary "Launch -> window on screen" window " s"
summary "Launch -> first visible sky (the fade's start)" first-sky " s"
summary "Launch -> complete sky (pixel-stable)" complete " s"
summary "CPU while still, once complete" still-cpu " of a core"
summary "Peak memory" peak-mib " MiB"
echo "Black frames between the loading screen and the sky, all runs: $(tr ' ' '\n' <<<"${all[black]}" | awk '{ s += $1 } END { print s + 0 }')"

echo "== frame with the sky moving, 300 frames back to back (no frame timer; load $(load))"
# The program's own timing: when each frame was shown is not visible from outside (a frame can change
# the screen more than once).
log="$work/frames.log"
ORVELLA_HOME="$work/home1" "${xserver[@]}" "$exe" --size 1920x1080 --measure-frames 300 >"$log" 2>&1 || true
grep -E "^Frame time" "$log" || {
    tail -20 "$log"
    echo "app-bench: no frame time measured (the program's last lines above)" >&2
    exit 1
}
