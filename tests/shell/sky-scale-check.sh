#!/usr/bin/env bash
# The sky grows with the interface. An X server that states its resolution but no screen size (Xvfb's
# RandR output reports 0 mm, as many virtual machines and projectors do) gets the interface at its
# logical DPI; the sky follows the same scale: at 192 dpi the window's picture, the sky's labels, stars
# and lines included, is its 96-dpi picture at twice the size, not a wider view with 96-dpi labels.
# The clock is stopped at a stored moment, so each window settles to a still picture that is compared.
# Usage: sky-scale-check.sh <orvella executable>
set -euo pipefail
x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
exe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8
unset QT_QPA_PLATFORM QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
    QT_USE_PHYSICAL_DPI
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

# The window of one run at this resolution, once it has stayed the same for eight grabs half a second
# apart (the start-up banner and fades over), in $work/window<dpi>.png. The run is ended as soon as the
# picture is taken; its own end (--run-for) and the number of grabs only bound a run that never settles,
# far beyond what a busy machine needs (there the first frame alone can take half a minute).
grab() {
    local dpi="$1" home="$work/home$1"
    mkdir -p "$home"
    # Answered first-run questions; the clock stopped at 2025-03-20 21:00 UT, last active just now.
    python3 - "$home" <<'PY'
import json, sys, time
now = 2440587.5 + time.time() / 86400
json.dump({"locationAuthorizationStatus": {"t": "int", "v": 4}, "nowFlag": {"t": "bool", "v": False},
           "julianDate": {"t": "double", "v": 2460755.375}, "timeLastActive": {"t": "double", "v": now}},
          open(sys.argv[1] + "/defaults.json", "w"))
PY
    # shellcheck disable=SC2016
    # (The sanitizer build's preload goes to the program alone: the tools that grab the window would
    # fail on their own leaks under it.)
    ORVELLA_HOME="$home" "$x_server" -s "-screen 0 1400x900x24 -dpi $dpi" bash -c '
        exe="$1" out="$2" shot="$3"
        shift 3
        env "$@" "$exe" --size 640x400 --run-for 600 >"$out.log" 2>&1 &
        program=$!
        previous=""
        same=0
        for _ in $(seq 1 1200); do
            sleep 0.5
            kill -0 "$program" 2>/dev/null || break
            grep -q "^First frame" "$out.log" || continue
            window="$(xdotool search --onlyvisible --name "^Orvella" 2>/dev/null | head -1)" || true
            [ -n "$window" ] || continue
            import -window "$window" "$out.now.png" 2>/dev/null || continue
            current="$(md5sum <"$out.now.png")"
            if [ "$current" = "$previous" ]; then same=$((same + 1)); else same=0; fi
            if [ "$same" -ge 7 ]; then
                cp "$out.now.png" "$shot"
                break
            fi
            previous="$current"
        done
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    ' grab "$exe" "$work/run$dpi" "$work/window$dpi.png" "${preload[@]}"
    if [ ! -s "$work/window$dpi.png" ]; then
        cat "$work/run$dpi.log" || true
        echo "FAIL: no still window at $dpi dpi"
        exit 1
    fi
}

grab 96
grab 192
size96="$(identify -format "%wx%h" "$work/window96.png")"
size192="$(identify -format "%wx%h" "$work/window192.png")"
echo "window: $size96 at 96 dpi, $size192 at 192 dpi"
[ "$size96" = "640x400" ] && [ "$size192" = "1280x800" ] || { echo "FAIL: the windows are not 1x and 2x"; exit 1; }
convert "$work/window192.png" -filter box -resize 640x400 "$work/halved.png"
# The normalised root-mean-square difference (0 for the same picture, 1 for black against white).
difference="$(compare -metric RMSE "$work/halved.png" "$work/window96.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')" || true
if [ -n "${SKY_SCALE_CHECK_KEEP:-}" ]; then cp "$work/window96.png" "$work/window192.png" "$SKY_SCALE_CHECK_KEEP/"; fi
echo "192-dpi window halved against the 96-dpi window: RMSE $difference"
if ! python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.04 else 1)" "$difference"; then
    if [ -n "${SKY_SCALE_CHECK_KEEP:-}" ]; then cp "$work/window96.png" "$work/window192.png" "$SKY_SCALE_CHECK_KEEP/"; fi
    echo "FAIL: at 192 dpi the sky is not the 96-dpi sky at twice the size"
    exit 1
fi
