#!/usr/bin/env bash
# The real program and what the user had: its lock, its clean-up and its run checks take nothing.
#  1. With "orvella.lock" a link, a folder or a file the user cannot write, a second start on a folder in
#     use says "Orvella is already running with this folder", ends with status 4 and changes nothing: the
#     first run's crash flag is not taken for a crash. A lock file left readable by others is made 0600.
#  2. In a shared temporary folder a start removes only its own copies of runs that have ended: a user's
#     "orvella-2024.db" and a link named like a copy stay, and so does the link's target.
#  2b. A start that holds its folder removes what killed writes left beside each of its stores (the
#     writers' "<store>.tmp-XXXXXX", also in its subfolders), however fresh, logging each, and nothing
#     else: the user's "notes.tmp-Ab12Cd" or mktemp's "x.tmp-XXXXXX" stay, as does anything named or made
#     otherwise; a start on a folder another run holds removes none of them, however old.
#  3. "--run-for 3" ends the run by itself with status 0.
#  4. SCREENSHOTS=1, --measure-frames and --frame-log leave every file of the home as it was.
#  5. A relative ORVELLA_HOME still lets a second start bring the window forward, also with hundreds of
#     idle connections at the socket and few descriptors left; with no home folder named at all the
#     start says so and ends with status 1.
# Usage: home-check.sh <orvella executable>
set -euo pipefail
x_server="$(cd "$(dirname "$0")/../support" && pwd)/with-x-server.sh"
exe="$1"

if [ -z "${HOME_CHECK_INNER:-}" ]; then
    unset QT_QPA_PLATFORM
    exec env HOME_CHECK_INNER=1 "$x_server" -s "-screen 0 1280x800x24" bash "$0" "$exe"
fi

work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8
preload=()
if [ -n "${ORVELLA_UI_CHECK_PRELOAD:-}" ]; then preload=("LD_PRELOAD=$ORVELLA_UI_CHECK_PRELOAD"); fi
# Runs as another user where a check needs a file this user cannot write (as root nothing is unwritable).
as_user=()

log=""
pid=""
fail() {
    echo "FAIL: $1"
    [ -n "$log" ] && [ -f "$log" ] && tail -40 "$log"
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    exit 1
}

# good_store, holds_setting, crash_flag_set
source "$(cd "$(dirname "$0")" && pwd)/store-helpers.sh"

# Every file of a folder but the lock, with its size, time and contents.
fingerprint() { (cd "$1" && find . -type f ! -name orvella.lock -printf '%p %s %T@\n' -exec sha256sum {} \; | sort); }
# Starts a window on $home in the background (pid in $pid, output in $log) and waits for its first frame
# with its crash flag set. Further arguments go before the program (a limit, another user).
start_window() {
    log="$1"
    shift
    ORVELLA_HOME="$home" "$@" env "${preload[@]}" "$exe" --size 640x480 --run-for 120 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 1200); do
        grep -q "^First frame" "$log" && crash_flag_set "$home/defaults.json" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.05
    done
    fail "no first frame with the crash flag set within 60 s"
}
stop_window() {
    local status=0
    kill -TERM "$pid"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "the first run ended with status $status"
    pid=""
}

# ---- 1. whatever stands at the lock's name ----
for kind in link folder unwritable; do
    home="$work/lock-$kind"
    mkdir "$home"
    good_store "$home"
    as_user=()
    case "$kind" in
    link)
        printf 'notes' >"$work/notes.txt"
        ln -s "$work/notes.txt" "$home/orvella.lock"
        ;;
    folder) mkdir "$home/orvella.lock" ;;
    unwritable)
        # Left by a run as another user: root's file in a home of the user "nobody", who runs here.
        if [ "$(id -u)" -eq 0 ]; then
            : >"$home/orvella.lock"
            chmod 644 "$home/orvella.lock"
            chown 65534:65534 "$home" "$home/defaults.json"
            as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        else
            : >"$home/orvella.lock"
            chmod 444 "$home/orvella.lock"
            chmod 555 "$home"
        fi
        ;;
    esac
    start_window "$work/lock-$kind-first.txt" "${as_user[@]}"
    kill -STOP "$pid"
    before="$(fingerprint "$home")"
    log="$work/lock-$kind-second.txt"
    status=0
    ORVELLA_HOME="$home" timeout -s KILL 60 "${as_user[@]}" env "${preload[@]}" "$exe" --size 640x480 --run-for 5 \
        >"$log" 2>&1 || status=$?
    [ "$status" -eq 4 ] || fail "$kind: the second start ended with status $status"
    grep -qF "Orvella is already running with this folder ($home)" "$log" || fail "$kind: the second start did not say why"
    [ "$(fingerprint "$home")" = "$before" ] || fail "$kind: the second start changed the folder"
    kill -CONT "$pid"
    log="$work/lock-$kind-first.txt"
    stop_window
    holds_setting "$home/defaults.json" || fail "$kind: the setting was lost"
    [ -z "$(find "$home" -name 'defaults.json.crashed-*')" ] || fail "$kind: a crash copy was made"
    grep -q "Crashed" "$work/lock-$kind-second.txt" && fail "$kind: the second start saw a crash"
    [ "$kind" != link ] || [ "$(cat "$work/notes.txt")" = notes ] || fail "link: the link's target was changed"
    chmod 755 "$home" 2>/dev/null || true
    echo "orvella.lock a $kind: a second start said so, ended with status 4 and changed nothing"
done
home="$work/lock-mode"
mkdir "$home"
good_store "$home"
: >"$home/orvella.lock"
chmod 644 "$home/orvella.lock"
log="$work/lock-mode.txt"
ORVELLA_HOME="$home" env -u DISPLAY "${preload[@]}" "$exe" --snapshot "$work/mode.png" --size 320x200 >"$log" 2>&1 ||
    fail "the start with a 0644 lock file failed"
[ "$(stat -c %a "$home/orvella.lock")" = 600 ] || fail "the lock file is $(stat -c %a "$home/orvella.lock"), not 600"
echo "a lock file readable by others made 0600"

# ---- 2. the clean-up in a shared temporary folder ----
shared="$work/tmp"
mkdir "$shared"
chmod 1777 "$shared"
ended="$(sh -c 'echo $$')"
printf 'mine' >"$shared/orvella-2024.db"
printf 'target' >"$work/target.db"
ln -s "$work/target.db" "$shared/orvella-$ended-abcdef.db"
printf 'x' >"$shared/orvella-$ended-0123abcd.db"
home="$work/cleanup"
mkdir "$home"
good_store "$home"
log="$work/cleanup.txt"
ORVELLA_HOME="$home" TMPDIR="$shared" env -u DISPLAY "${preload[@]}" "$exe" --snapshot "$work/cleanup.png" \
    --size 320x200 >"$log" 2>&1 || fail "the start in a shared temporary folder failed"
# (The copy of a run that ended shows the clean-up ran.)
[ ! -e "$shared/orvella-$ended-0123abcd.db" ] || fail "the copy of a run that ended was not removed"
[ "$(cat "$shared/orvella-2024.db" 2>/dev/null)" = mine ] || fail "the user's orvella-2024.db was removed"
[ -L "$shared/orvella-$ended-abcdef.db" ] || fail "a link named like a copy was removed"
[ "$(cat "$work/target.db")" = target ] || fail "the link's target was changed"
echo "a shared temporary folder: the user's orvella-2024.db and a link named like a copy stay"

# ---- 2b. what killed writes left beside the stores ----
home="$work/leftovers"
mkdir "$home"
good_store "$home"
mkdir "$home/orvella" "$home/Calendar"
printf 'target' >"$work/target.json"
# Left by writes of each of the program's files that a kill stopped: the writers' own names.
own="defaults.json defaults.json.full.bak defaults.json.crashed-20240101T000000Z.bak orvella/settings.json
Location.plist bookmarks.plist bookmarks.plist.bak pendingNotifications.json asteroidOrbits.json comets.json
moons.json satellites.json exoplanets.db constellations_vintor.plist Calendar/20240101T000000Z-7-0.ics"
leftovers=""
for name in $own; do
    printf 'half' >"$home/$name.tmp-Ab12Cd"
    leftovers="$leftovers $name.tmp-Ab12Cd"
done
# The user's files named like temporaries, names of another form, or not a regular file of this user's:
# not a write of Orvella's.
printf 'notes' >"$home/notes.tmp-Ab12Cd"
user_temporary="$(basename "$(mktemp "$home/x.tmp-XXXXXX")")"
printf 'notes' >"$home/orvella/notes.tmp-Ab12Cd"
printf 'notes' >"$home/notes.tmp-ab"
printf 'notes' >"$home/comets.json.tmp-ab_c.d"
printf 'notes' >"$home/moons.json.tmp-Ab12Cd.old"
ln -s "$work/target.json" "$home/satellites.json.tmp-Lnk123"
mkdir "$home/exoplanets.db.tmp-Dir123"
if [ "$(id -u)" -eq 0 ]; then
    printf 'theirs' >"$home/bookmarks.plist.tmp-Oth123"
    chown 65534:65534 "$home/bookmarks.plist.tmp-Oth123"
fi
kept="notes.tmp-Ab12Cd $user_temporary orvella/notes.tmp-Ab12Cd notes.tmp-ab comets.json.tmp-ab_c.d
moons.json.tmp-Ab12Cd.old satellites.json.tmp-Lnk123 exoplanets.db.tmp-Dir123"
[ "$(id -u)" -eq 0 ] && kept="$kept bookmarks.plist.tmp-Oth123"
# A start while another run holds the folder (its lock on the folder) leaves them, however old: they may
# be that run's writes, and the folder is not this start's to clear.
find "$home" -name '*.tmp-*' ! -type l -exec touch -d '-10 minutes' {} +
before="$(fingerprint "$home")"
log="$work/leftovers-held.txt"
status=0
flock "$home" env ORVELLA_HOME="$home" "${preload[@]}" "$exe" --snapshot "$work/held.png" --size 320x200 \
    >"$log" 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "the start on a held folder ended with status $status"
[ "$(fingerprint "$home")" = "$before" ] || fail "a start on a held folder changed it"
# A start that holds the folder removes the program's own, however fresh, logging each, and nothing else.
find "$home" -name '*.tmp-*' ! -type l -exec touch {} +
log="$work/leftovers.txt"
ORVELLA_HOME="$home" ORVELLA_VERBOSE=1 env -u DISPLAY "${preload[@]}" "$exe" --snapshot "$work/leftovers.png" \
    --size 320x200 >"$log" 2>&1 || fail "the start beside leftover temporaries failed"
for name in $leftovers; do
    [ ! -e "$home/$name" ] || fail "$name, left by a killed write, was not removed"
    grep -qF "Removed what an interrupted write left: $home/$name" "$log" || fail "the removal of $name was not logged"
done
for name in $kept; do
    [ -e "$home/$name" ] || [ -L "$home/$name" ] || fail "$name was removed"
done
[ "$(grep -c "Removed what an interrupted write left" "$log")" -eq "$(echo $leftovers | wc -w)" ] ||
    fail "more was removed than the leftovers of killed writes"
[ -L "$home/satellites.json.tmp-Lnk123" ] || fail "the link named like a leftover was replaced"
[ "$(cat "$work/target.json")" = target ] || fail "the link's target was changed"
holds_setting "$home/defaults.json" || fail "the setting was lost beside the leftovers"
echo "a start that holds its folder removed the leftovers of its own files' killed writes, and only those; one on a held folder none"

# ---- 3. --run-for ends the run by itself ----
home="$work/runs"
mkdir "$home"
good_store "$home"
log="$work/run-for.txt"
status=0
started=$SECONDS
ORVELLA_HOME="$home" timeout -s KILL 90 env "${preload[@]}" "$exe" --size 640x480 --run-for 3 >"$log" 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "--run-for 3 ended with status $status (137: it never ended)"
[ $((SECONDS - started)) -ge 3 ] || fail "--run-for 3 ended after less than 3 s"
crash_flag_set "$home/defaults.json" && fail "--run-for 3 left the crash flag set"
echo "--run-for 3 ended by itself after $((SECONDS - started)) s with status 0"

# ---- 4. checks that change settings for their own ends leave the home as it was ----
before="$(fingerprint "$home")"
for check in screenshots measure frame-log; do
    log="$work/check-$check.txt"
    status=0
    case "$check" in
    screenshots)
        ORVELLA_HOME="$home" SCREENSHOTS=1 TMPDIR="$shared" env -u DISPLAY "${preload[@]}" "$exe" \
            --snapshot "$work/screenshots.png" --size 320x200 >"$log" 2>&1 || status=$?
        ;;
    measure)
        ORVELLA_HOME="$home" TMPDIR="$shared" timeout -s KILL 90 env "${preload[@]}" "$exe" --size 320x200 \
            --measure-frames 5 >"$log" 2>&1 || status=$?
        ;;
    frame-log)
        ORVELLA_HOME="$home" TMPDIR="$shared" timeout -s KILL 90 env "${preload[@]}" "$exe" --size 320x200 \
            --frame-log --run-for 3 >"$log" 2>&1 || status=$?
        ;;
    esac
    [ "$status" -eq 0 ] || fail "$check: ended with status $status"
    [ "$(fingerprint "$home")" = "$before" ] || fail "$check: the home changed"
    [ -z "$(find "$shared" -maxdepth 1 -name 'orvella-settings-*')" ] || fail "$check: its copy of the settings was left behind"
done
grep -q "^Frame time: " "$work/check-measure.txt" || { log="$work/check-measure.txt"; fail "--measure-frames measured nothing"; }
echo "SCREENSHOTS=1, --measure-frames and --frame-log left the home as it was"

# ---- 5. the home named by the environment ----
home="$work/relative"
mkdir "$home"
good_store "$home"
# A first window with a relative home and few descriptors, and 300 clients that connect and say nothing.
cd "$work"
log="$work/relative-first.txt"
(
    ulimit -n 256
    ORVELLA_HOME=relative exec env "${preload[@]}" "$exe" --size 640x480 --run-for 120 >"$log" 2>&1
) &
pid=$!
for _ in $(seq 1 1200); do
    grep -q "^First frame" "$log" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.05
done
grep -q "^First frame" "$log" || fail "no first frame within 60 s"
grep -q "Cannot listen\|Name error" "$log" && fail "a relative home kept the window from listening"
python3 - "$home/orvella.socket" "$work/idle-ready" <<'PY' &
import resource, socket, sys, time
resource.setrlimit(resource.RLIMIT_NOFILE, (4096, 4096))
idle = []
for _ in range(300):
    s = socket.socket(socket.AF_UNIX)
    try:
        s.connect(sys.argv[1])
        idle.append(s)
    except OSError:
        s.close()
open(sys.argv[2], "w").write(str(len(idle)))
time.sleep(30)
PY
idle_pid=$!
for _ in $(seq 1 200); do [ -s "$work/idle-ready" ] && break; sleep 0.05; done
cd /
for spelling in relative absolute; do
    second="$work/relative-second-$spelling.txt"
    status=0
    if [ "$spelling" = relative ]; then
        (cd "$work" && ORVELLA_HOME=relative timeout -s KILL 60 env "${preload[@]}" "$exe" --size 640x480 \
            --run-for 5 >"$second" 2>&1) || status=$?
    else
        ORVELLA_HOME="$home" timeout -s KILL 60 env "${preload[@]}" "$exe" --size 640x480 --run-for 5 \
            >"$second" 2>&1 || status=$?
    fi
    [ "$status" -eq 4 ] || { log="$second"; fail "the second start ($spelling home) ended with status $status"; }
    grep -q "its window was brought forward" "$second" ||
        { log="$second"; fail "the window was not brought forward ($spelling home, $(cat "$work/idle-ready") idle clients)"; }
done
kill "$idle_pid" 2>/dev/null || true
wait "$idle_pid" 2>/dev/null || true
stop_window
echo "a relative ORVELLA_HOME: a second start brought the window forward past $(cat "$work/idle-ready") idle clients"

log="$work/no-home.txt"
status=0
out="$(cd "$work" && env -u HOME -u ORVELLA_HOME -u XDG_DATA_HOME -u DISPLAY "${preload[@]}" "$exe" \
    --snapshot "$work/no-home.png" --size 320x200 2>&1)" || status=$?
[ "$status" -eq 1 ] || fail "with no home folder: status $status, not 1: $out"
[ "$out" = "orvella: no folder for the settings: set ORVELLA_HOME, XDG_DATA_HOME or HOME" ] ||
    fail "with no home folder: $out"
echo "no home folder at all: said so, status 1"
