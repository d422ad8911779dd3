#!/usr/bin/env bash
# The real program on X servers of 96 and 192 dots per inch that set no Xft.dpi: at 192 the interface
# takes twice its 96-dpi size (scale 2), at 96 it keeps it (scale 1).
# Usage: scale-check.sh <orvella executable>
set -euo pipefail
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export ORVELLA_HOME="$home"
# The first-run answers are in place, as after a first start (the first-run pages hold back the first frame).
printf '{"locationAuthorizationStatus": {"t": "int", "v": 4}}\n' >"$home/defaults.json"
unset QT_QPA_PLATFORM QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
    QT_USE_PHYSICAL_DPI

preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi
for case in "96 1" "192 2"; do
    set -- $case
    dpi="$1" scale="$2"
    out="$("$(dirname "$0")/../support/with-xvfb.sh" -s "-screen 0 1280x800x24 -dpi $dpi" env "${preload[@]}" "$exe" --size 640x400 \
        --quit-after-first-frame 2>&1)" || {
        echo "$out"
        echo "FAIL: the program ended with an error at $dpi dpi"
        exit 1
    }
    line="$(grep "^First frame" <<<"$out" || true)"
    echo "$dpi dpi: $line"
    if ! grep -q "(640x400, scale $scale)" <<<"$line"; then
        echo "$out"
        echo "FAIL: expected scale $scale at $dpi dpi"
        exit 1
    fi
done
