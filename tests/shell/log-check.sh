#!/usr/bin/env bash
# The terminal of a run: standard output holds only the program's own report; the log goes to standard
# error, in plain text, with warnings and errors only by default (an ordinary run on a fresh folder has
# none) and every line with --verbose or ORVELLA_VERBOSE=1.
# Usage: log-check.sh <orvella executable>
set -euo pipefail
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export TZ=UTC LANG=C.UTF-8
unset ORVELLA_VERBOSE
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi

fail() {
    echo "--- standard output:"; cat "$home/out"
    echo "--- standard error:"; cat "$home/err"
    echo "FAIL: $1"
    exit 1
}

# One headless run with a fresh home, these environment assignments and the options in $options; its
# outputs in $home/out and $home/err.
options=()
run() {
    local fresh
    fresh="$(mktemp -d -p "$home")"
    env "${preload[@]}" ORVELLA_HOME="$fresh" "$@" "$exe" "${options[@]}" --snapshot "$fresh/sky.png" \
        --size 160x100 >"$home/out" 2>"$home/err" || fail "the run failed"
    [ "$(wc -l <"$home/out")" -eq 1 ] || fail "standard output holds more than the report"
    grep -q "^Wrote the sky over " "$home/out" || fail "no report on standard output"
    # No pictographs (emoji and their variation selectors) anywhere.
    if grep -qP '[\x{2139}\x{2705}\x{26A0}\x{1F300}-\x{1FAFF}\x{FE0F}]' "$home/out" "$home/err"; then
        fail "pictographs in the output"
    fi
}

run
if grep -q "^\[\(info\|success\|debug\)\]" "$home/err"; then fail "informational lines without --verbose"; fi
# An ordinary run on a fresh folder has nothing to warn of (Qt's own lines aside).
if grep -q "^\[\(warning\|error\)\]\|^orvella: " "$home/err"; then fail "warnings or errors in an ordinary run"; fi
quiet=$(wc -l <"$home/err")
echo "default: $quiet log lines, none informational"

run ORVELLA_VERBOSE=1
grep -q "^\[info\] [A-Za-z]*\.cpp ([0-9]*): " "$home/err" || fail "no informational lines with ORVELLA_VERBOSE=1"
verbose=$(wc -l <"$home/err")
[ "$verbose" -gt "$quiet" ] || fail "ORVELLA_VERBOSE=1 printed no more than the default"
echo "ORVELLA_VERBOSE=1: $verbose log lines"

options=(--verbose)
run
grep -q "^\[info\] " "$home/err" || fail "no informational lines with --verbose"
echo "--verbose: $(wc -l <"$home/err") log lines"
