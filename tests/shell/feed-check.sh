#!/usr/bin/env bash
# The real program starts, draws and ends cleanly over a hostile stored exoplanet database (its "name"
# column generated at each reading as a text of almost a gigabyte: it once aborted every start): the copy
# is refused with a log line and kept, the crash flag is left clear, and the temporary copies a run that
# has ended left in the temporary folder are removed.
# Usage: feed-check.sh <orvella executable> <the hostile database>
set -euo pipefail
exe="$1"
hostile="$2"
home="$(mktemp -d)"
tmp="$(mktemp -d)"
trap 'rm -rf "$home" "$tmp"' EXIT
export ORVELLA_HOME="$home" TMPDIR="$tmp" TZ=UTC LANG=C.UTF-8
unset DISPLAY
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

fail() {
    echo "$out"
    echo "FAIL: $1"
    exit 1
}

# The stored copies count (the last run was this version); no data server answers.
version="$(python3 -c 'import plistlib, sys; print(plistlib.load(open(sys.argv[1], "rb"))["CFBundleShortVersionString"])' \
    "${ORVELLA_RESOURCES:?}/Info.plist")"
printf '{"lastVersionRun": {"t": "string", "v": "%s"}, "dataServerAddress": {"t": "string", "v": "http://127.0.0.1:9"}}\n' \
    "$version" >"$home/defaults.json"
cp "$hostile" "$home/exoplanets.db"
# What a run that has ended left: a child of this shell, waited for.
sh -c 'exit 0' &
ended=$!
wait "$ended" || true
left="$tmp/orvella-$ended-0123abcdef.db.tmp-Ab12Cd"
echo x >"$left"

out="$(env "${preload[@]}" "$exe" --snapshot "$home/sky.png" --size 320x200 2>&1)" || fail "the run failed"
grep -qF 'The exoplanet database has a generated or hidden column "name": refused' <<<"$out" ||
    fail "no refusal in the log"
cmp -s "$hostile" "$home/exoplanets.db" || fail "the stored copy was changed"
[ -s "$home/sky.png" ] || fail "no picture"
[ ! -e "$left" ] || fail "the ended run's temporary copy is still there"
python3 - "$home/defaults.json" <<'PY' || fail "the crash flag is set"
import json, sys
crashed = json.load(open(sys.argv[1])).get("crashed", {}).get("v", False)
sys.exit(1 if crashed else 0)
PY
echo "hostile stored exoplanet database: refused and kept, no crash flag, ended run's copy removed"
