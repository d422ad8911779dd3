#!/usr/bin/env bash
# The real program under Xvfb with a permissive umask (000), a fresh documents folder and a temporary folder
# of its own: after its start-up, a pass through the menus and its quit, every file it left in either is
# readable and writable by the user only, or gone.
# Usage: file-modes-check.sh <orvella executable>
set -euo pipefail
exe="$1"
home="$(mktemp -d)"
tmp="$(mktemp -d)"
trap 'rm -rf "$home" "$tmp"' EXIT
unset QT_QPA_PLATFORM

preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi
umask 000
# The first-run answers are in place, as after a first start (the first-run pages would cover the sky and
# hold back the walk); the file is made open to all here, so only the program's own rewrite can close it.
printf '{"locationAuthorizationStatus": {"t": "int", "v": 4}}\n' >"$home/defaults.json"
out="$("$(dirname "$0")/../support/with-xvfb.sh" -s "-screen 0 1280x800x24" env "${preload[@]}" ORVELLA_HOME="$home" TMPDIR="$tmp" \
    "$exe" --size 1280x800 --ui-check 2>&1)" || {
    echo "$out"
    echo "FAIL: the program ended with an error"
    exit 1
}
umask 022
grep -q "^UI check: done" <<<"$out" || {
    echo "$out"
    echo "FAIL: the run did not finish"
    exit 1
}
[ -f "$home/defaults.json" ] || { echo "FAIL: nothing was written to $home"; exit 1; }

status=0
while IFS= read -r -d '' entry; do
    mode="$(stat -c '%a' "$entry")"
    if [ -d "$entry" ]; then
        # A folder may be entered by others only if nothing in it can be listed or changed by them.
        if [ $((8#$mode & 8#066)) -ne 0 ]; then echo "FAIL: folder $entry is $mode"; status=1; fi
    elif [ $((8#$mode & 8#077)) -ne 0 ]; then
        echo "FAIL: $entry is $mode"
        status=1
    fi
done < <(find "$home" "$tmp" -mindepth 1 -print0)
echo "files left: $(find "$home" -mindepth 1 | wc -l) in the documents folder," \
    "$(find "$tmp" -mindepth 1 | wc -l) in the temporary folder"
exit $status
