#!/usr/bin/env bash
# Times the whole program on an X server of its own (Xvfb, Mesa's software GL driver):
#   1. launch (the process's start, as the kernel records it) to the first drawn 1920x1080 frame, and
#      the peak memory of that run;
#   2. the steady frame time while the sky redraws continuously (from 5 s after the first frame, once
#      the start-up announcement has faded);
#   3. the CPU used while the sky stands still.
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

echo "== launch to first frame (1920x1080), 5 runs"
firsts=()
for i in 1 2 3 4 5; do
    out="$("${xvfb[@]}" /usr/bin/time -f "peak-rss-kib %M" "$exe" --size 1920x1080 --quit-after-first-frame 2>&1)"
    echo "$out" | grep -E "^(First frame|peak-rss-kib)" | tr '\n' ' '
    echo
    firsts+=("$(echo "$out" | sed -n 's/^First frame after \([0-9.]*\) s.*/\1/p')")
done
# Single runs vary by about 0.1 s on a shared machine: the median is the figure to compare.
printf '%s\n' "${firsts[@]}" | sort -g | sed -n 3p | sed 's/^/First frame median: /; s/$/ s/'

echo "== steady frame time (300 frames, sky moving)"
"${xvfb[@]}" "$exe" --size 1920x1080 --measure-frames 300 2>&1 | grep -E "^Frame time"

echo "== CPU while the sky is still (10 s after settling)"
"${xvfb[@]}" "$exe" --size 1920x1080 --run-for 14 2>&1 | grep -E "^CPU"
