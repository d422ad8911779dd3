#!/usr/bin/env bash
# Times the whole program on an X server of its own (Xvfb, Mesa's software GL driver), at 1920x1080:
#   1. five launches of 8 s each with the application's frame log (--frame-log: a line per paint of the
#      sky, with the renderer's counts of what each new frame drew; the sky's clock held at the launch
#      moment, so a still sky draws the same frame again). Of each run:
#      - launch (the process's start, as the kernel records it) to the first sky frame drawn (under the
#        loading screen, which then fades out over it: when the fade starts and ends is printed too);
#      - launch to the complete sky: the first frame whose drawn star, label and art counts equal those
#        of the steady frame (the last frame of the run, drawn with nothing pending);
#      - black frames: paints of the window with no sky frame and nothing over it (the loading screen
#        fades out over a drawn frame; this must stay 0);
#      - the CPU while the sky stands still, once complete (from 3 s after the first frame to the end),
#        over all of the process's threads, in cores;
#      - the peak memory (maximum resident set) of the run.
#      Single runs vary on a shared machine: the medians are the figures to compare.
#   2. the steady frame's cost while the sky moves: 300 frames drawn back to back with no frame timer
#      (from 5 s after the first frame), the wall time per frame from one frame shown to the next, and
#      the process's CPU per frame over all threads (the software rasteriser's included).
# Usage: bench/shell/app-bench.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
exe="$build/src/orvella"
[ -x "$exe" ] || { echo "No $exe: build first (cmake --build $build --target orvella)"; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# The first-run pages answered, as after a first start: they would cover the sky, which is not drawn
# under them.
printf '{"locationAuthorizationStatus": {"t": "int", "v": 4}}\n' >"$home/defaults.json"
export ORVELLA_HOME="$home" LIBGL_ALWAYS_SOFTWARE=1
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "== launch to first frame and to complete sky, 1920x1080, 5 runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
firsts=() completes=() blacks=() cpus=() peaks=()
for i in 1 2 3 4 5; do
    out="$("${xvfb[@]}" /usr/bin/time -f "peak-rss-kib %M" "$exe" --size 1920x1080 --run-for 8 --frame-log 2>&1)"
    summary="$(echo "$out" | awk '
        /^Frame log .*\(new: / {
            t = $3; counts = $0; sub(/.*\(new: /, "", counts); sub(/, (pending|whole)\).*/, "", counts)
            n++; time[n] = t; count[n] = counts
            if (first == "") first = t
        }
        /^Frame log .*black/ { black++ }
        /^Frame log / && shown == "" && $0 !~ /under the loading screen at 1\.00/ && $0 ~ /sky frame/ { shown = $3 }
        /^Frame log / && uncovered == "" && $0 !~ /under the loading screen/ && $0 ~ /sky frame/ { uncovered = $3 }
        /^CPU while still:/ { cpu = $4 }
        /^peak-rss-kib/ { peak = $2 }
        END {
            complete = "never"
            for (k = 1; k <= n; k++) if (count[k] == count[n]) { complete = time[k]; break }
            printf "%s %s %s %s %d %s %s %s\n", first, shown, uncovered, complete, black, cpu, peak, count[n]
        }')"
    read -r first shown uncovered complete black cpu peak steady <<<"$summary"
    echo "run $i: first frame $first s (the loading screen fades off it from $shown s to $uncovered s), complete sky $complete s (steady frame: $steady), black frames $black, CPU while still $cpu cores, peak $peak KiB"
    firsts+=("$first"); completes+=("$complete"); blacks+=("$black"); cpus+=("$cpu"); peaks+=("$peak")
done
echo "Launch to first frame, median: $(printf '%s\n' "${firsts[@]}" | median) s"
echo "Launch to complete sky, median: $(printf '%s\n' "${completes[@]}" | median) s"
echo "Black frames between the loading screen and the sky, all runs: $(printf '%s\n' "${blacks[@]}" | awk '{ s += $1 } END { print s + 0 }')"
echo "CPU while still once complete, median: $(printf '%s\n' "${cpus[@]}" | median) of a core"
echo "Peak memory, median: $(printf '%s\n' "${peaks[@]}" | median) KiB; largest $(printf '%s\n' "${peaks[@]}" | sort -g | tail -1) KiB"

echo "== steady frame, sky moving, 300 frames back to back (no frame timer)"
"${xvfb[@]}" "$exe" --size 1920x1080 --measure-frames 300 2>&1 | grep -E "^Frame time"
