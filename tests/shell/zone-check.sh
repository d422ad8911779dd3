#!/usr/bin/env bash
# The first place and the local time of the real program, headless, with a fresh home each time: the sky
# is drawn over the place of the system's time zone (Sydney, London) and the report names it; the local
# time reported is the one `date` gives for the zone, also where the system's zone rules are newer than
# ICU's (Almaty: UTC+5 since 2024; Nuuk: UTC-2 since 2023).
# Usage: zone-check.sh <orvella executable>
set -euo pipefail
exe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

fail() {
    echo "$out"
    echo "FAIL: $1"
    exit 1
}

# run <zone> <name>: a fresh home, TZ=<zone>; sets $out and $before/$after (Unix times around the run).
run() {
    local home="$work/$2"
    mkdir -p "$home"
    before=$(date +%s)
    out="$(env "${preload[@]}" ORVELLA_HOME="$home" TZ="$1" "$exe" --snapshot "$work/$2.png" --size 320x200 2>&1)" ||
        fail "the run in $1 failed"
    after=$(date +%s)
    [ -s "$work/$2.png" ] || fail "no picture in $1"
}

# The report's moment as `date` gives it in the zone, at one of the two instants around the run.
expect_local_time() {
    local zone="$1" t text
    for t in "$before" "$after"; do
        text="$(TZ="$zone" LC_ALL=C date -d "@$t" '+%b %-d, %Y, %-I:%M')"
        if grep -qF "at $text" <<<"$out"; then
            echo "$zone: the report's local time is $text, as date says"
            return 0
        fi
    done
    fail "the report's local time in $zone is not $(TZ="$zone" LC_ALL=C date -d "@$before" '+%b %-d, %Y, %-I:%M') (date)"
}

run Australia/Sydney sydney
grep -qF "Wrote the sky over Sydney (33.867° S 151.22° E) at " <<<"$out" || fail "not the sky over Sydney"
expect_local_time Australia/Sydney
echo "Australia/Sydney: the sky over Sydney"

run Europe/London london
grep -qF "Wrote the sky over London (51.508° N 7.5167' W) at " <<<"$out" || fail "not the sky over London"
expect_local_time Europe/London
echo "Europe/London: the sky over London"
if cmp -s "$work/sydney.png" "$work/london.png"; then echo "FAIL: the same sky over Sydney and London"; exit 1; fi

for zone in Asia/Almaty America/Nuuk; do
    run "$zone" "${zone#*/}"
    expect_local_time "$zone"
    # The place is the zone's own: no other zone to name.
    grep -qE "(AM|PM) \(320x200\)" <<<"$out" || fail "the time in $zone names a zone"
done

# A zone without a place: the observer stays at 0° N 0° E, as the report says.
run UTC utc
grep -qF "Wrote the sky over 0° N 0° E (no place stored yet) at " <<<"$out" || fail "UTC has no place"
echo "UTC: no place"
