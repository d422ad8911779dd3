#!/usr/bin/env python3
"""A quit at any moment of start-up ends the real program in order.

The program runs under an X server (DISPLAY) with a slowed start-up: stored feed copies 30 days old, so
every feed is asked for again, from a loopback data server that answers each request slowly, a few bytes
at a time. Each run is quit at one moment, by the window's Ctrl+Q (through xdotool, sent as soon as the
window is there), SIGTERM or SIGINT. Each run must end within the limit with status 0 (or, for a signal
that came before the program could take it, by that signal, with nothing written), with no sanitizer
report or fatal error in its log, and with the crash flag of its stored settings clear.

The runs go through three kinds of home in turn: a stored home (settings and stale feed copies), a fresh
empty home, and, when run as root, a second user's home with the temporary folder shared with the first
user (a sticky folder holding what the first user's runs left there).

The moments: a first run measures the time to the first frame (T); the runs then quit at moments spread
over 0 .. 1.2 T (--runs N: evenly spread; --random: uniformly at random, from --seed).

Usage: quit-check.py <orvella executable> [--runs N] [--random] [--seed S] [--limit SECONDS]
Environment: ORVELLA_RESOURCES (the bundle), ORVELLA_UI_CHECK_PRELOAD (preloaded libraries), DISPLAY.
"""

import argparse
import gzip
import http.server
import json
import os
import random
import re
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("exe", type=os.path.abspath)
parser.add_argument("--runs", type=int, default=6)
parser.add_argument("--random", action="store_true")
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--limit", type=float, default=90.0, help="seconds a run may take to end after its quit")
parser.add_argument("--keep", help="a folder to copy the logs of failed runs into")
parser.add_argument("--cpus", help="run the program on these processors only (taskset's list): a slower start-up")
args = parser.parse_args()

bundle = os.environ["ORVELLA_RESOURCES"]
preload = os.environ.get("ORVELLA_UI_CHECK_PRELOAD", "")
work = tempfile.mkdtemp(prefix="quit-check-")
os.chmod(work, 0o755)
second_uid = 4242 if os.geteuid() == 0 else None
# The second user must reach the program and the bundle (a build under a private home cannot be).
if second_uid is not None and subprocess.run(
        ["setpriv", "--reuid=%d" % second_uid, "--regid=%d" % second_uid, "--clear-groups", "sh", "-c",
         'test -x "$0" && test -r "$1/Info.plist" && for f in $(echo "$2" | tr : " "); do test -r "$f" || exit 1; done',
         args.exe, bundle, preload]).returncode != 0:
    print("the second user cannot reach the program or its bundle: no second-user runs", flush=True)
    second_uid = None
failures = []


def log(text):
    print(text, flush=True)


# ---- the slow data server ----

# The answer to each feed's file name: the bundle's copy (compressed where the feed is), and the stored
# copy's name.
FEEDS = {"moons.json": "moons.json", "comets.json": "comets.json", "satellites.json.gz": "satellites.json",
         "exoplanets.db": "exoplanets.db"}


class SlowHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_GET(self):
        name = os.path.basename(self.path.split("?")[0])
        source = os.path.join(bundle, FEEDS.get(name, ""))
        body = open(source, "rb").read() if name in FEEDS and os.path.isfile(source) else b"{}"
        if name.endswith(".gz"):
            body = gzip.compress(body)
        try:
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            # About ten seconds per answer, whatever its size.
            chunk = max(1, len(body) // 100)
            for i in range(0, len(body), chunk):
                self.wfile.write(body[i:i + chunk])
                self.wfile.flush()
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), SlowHandler)
threading.Thread(target=server.serve_forever, daemon=True).start()
address = "http://127.0.0.1:%d" % server.server_address[1]

# ---- homes ----

version = subprocess.run([sys.executable, "-c", "import plistlib, sys; "
                          "print(plistlib.load(open(sys.argv[1], 'rb'))['CFBundleShortVersionString'])",
                          os.path.join(bundle, "Info.plist")], capture_output=True, text=True).stdout.strip()
shared_tmp = os.path.join(work, "shared-tmp")
os.mkdir(shared_tmp)
os.chmod(shared_tmp, 0o1777)


def make_home(kind, index):
    home = os.path.join(work, "home-%d-%s" % (index, kind))
    os.mkdir(home, 0o700)
    if kind in ("stored", "second-user"):
        settings = {"lastVersionRun": {"t": "string", "v": version},
                    "dataServerAddress": {"t": "string", "v": address},
                    "locationAuthorizationStatus": {"t": "int", "v": 4}}
        json.dump(settings, open(os.path.join(home, "defaults.json"), "w"))
        month_ago = time.time() - 30 * 86400
        for name in FEEDS.values():
            source = os.path.join(bundle, name)
            if os.path.isfile(source):
                target = os.path.join(home, name)
                shutil.copyfile(source, target)
                os.utime(target, (month_ago, month_ago))
    if kind == "second-user":
        for root, dirs, files in os.walk(home):
            for entry in [root] + [os.path.join(root, f) for f in files]:
                os.chown(entry, second_uid, second_uid)
    return home


# ---- one run ----

def window_of(pid):
    try:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Orvella"],
                               capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    ids = found.stdout.split() if found.returncode == 0 else []
    return ids[0] if ids else None


def default_signals():
    """In the child before the program starts: the signals it is sent at their default actions, as
    tests/run-whole-binaries.py gives its programs. A background job of a shell (`&`, nohup) starts with
    SIGINT ignored, and an ignored signal stays ignored across exec, in a new session too."""
    for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM, signal.SIGPIPE):
        signal.signal(number, signal.SIG_DFL)


def start(home, kind, log_path):
    env = dict(os.environ, ORVELLA_HOME=home, ORVELLA_VERBOSE="1", TZ="UTC", LANG="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    if preload:
        env["LD_PRELOAD"] = preload
    command = [args.exe, "--size", "800x600", "--run-for", "600"]
    if args.cpus:
        command = ["taskset", "-c", args.cpus] + command
    if kind == "second-user":
        env["TMPDIR"] = shared_tmp
        env["HOME"] = home
        command = ["setpriv", "--reuid=%d" % second_uid, "--regid=%d" % second_uid, "--clear-groups"] + command
    elif kind == "first-user":
        env["TMPDIR"] = shared_tmp
    out = open(log_path, "w")
    return subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True,
                            preexec_fn=default_signals)


def xdotool(*arguments):
    # A window that goes meanwhile could keep "--sync" waiting: bounded.
    try:
        subprocess.run(["xdotool", *arguments], stderr=subprocess.DEVNULL, timeout=10)
    except subprocess.TimeoutExpired:
        pass


def quit_at(process, method, moment, started):
    """Quits at `moment` seconds after `started`; a key waits for the window. False when it ended first."""
    while time.monotonic() - started < moment:
        if process.poll() is not None:
            return False
        time.sleep(0.005)
    if method == "ctrl+q":
        deadline = time.monotonic() + args.limit
        while process.poll() is None and time.monotonic() < deadline:
            window = window_of(process.pid)
            if window:
                # Through the server's input (XTEST) to the focused window: the toolkit does not take
                # the key as an event sent to the window.
                xdotool("windowfocus", "--sync", window)
                xdotool("key", "--clearmodifiers", "ctrl+q")
                # A key sent while the window was being made can be lost: sent again while it runs.
                for _ in range(40):
                    if process.poll() is not None:
                        return True
                    time.sleep(0.05)
            else:
                time.sleep(0.02)
        return True
    process.send_signal(signal.SIGTERM if method == "SIGTERM" else signal.SIGINT)
    return True


SANITIZER = re.compile(r"ERROR: (Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer|runtime error:|"
                       r"Fatal error:|SUMMARY: \w+Sanitizer|terminate called|Segmentation fault")


def run(index, kind, method, moment):
    home = make_home("second-user" if kind == "second-user" else ("stored" if kind != "fresh" else "fresh"),
                     index)
    log_path = os.path.join(work, "run-%d.txt" % index)
    started = time.monotonic()
    process = start(home, kind, log_path)
    quit_at(process, method, moment, started)
    quit_time = time.monotonic()
    status = None
    while status is None:
        status = process.poll()
        if status is None and time.monotonic() - quit_time > args.limit:
            process.kill()
            process.wait()
            status = "hung"
        time.sleep(0.01)
    text = open(log_path, errors="replace").read()
    problems = []
    signal_number = {"SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT}.get(method)
    if status == "hung":
        problems.append("still running %.0f s after the quit" % args.limit)
    elif status != 0:
        # A signal before the program takes signals ends it by that signal, before anything is written.
        taken_by_default = (signal_number is not None and status in (-signal_number, 128 + signal_number)
                            and "Received " not in text and "Wrote settings" not in text)
        if not taken_by_default:
            problems.append("exit status %s" % status)
    if SANITIZER.search(text):
        problems.append("a sanitizer report or fatal error in the log")
    store = os.path.join(home, "defaults.json")
    if os.path.exists(store):
        try:
            crashed = json.load(open(store)).get("crashed", {}).get("v", False)
        except ValueError:
            crashed = "unreadable store"
        if crashed is not False:
            problems.append("the crash flag is %r" % (crashed,))
    first_frame = "First frame" in text
    summary = "run %d: %s home, %s at %.2f s (%s): %s" % (
        index, kind, method, moment, "after the first frame" if first_frame else "during start-up",
        "; ".join(problems) if problems else "ended in order (status %s)" % status)
    log(summary)
    if problems:
        failures.append(summary)
        lines = text.splitlines()
        print("\n".join(lines[-60:]))
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            shutil.copy(log_path, os.path.join(args.keep, "run-%d.txt" % index))
    shutil.rmtree(home, ignore_errors=True)
    return first_frame


# ---- calibration: the time to the first frame ----

log_path = os.path.join(work, "calibration.txt")
home = make_home("stored", 0)
started = time.monotonic()
process = start(home, "stored", log_path)
first_frame = None
while time.monotonic() - started < 300 and process.poll() is None:
    if "First frame" in open(log_path, errors="replace").read():
        first_frame = time.monotonic() - started
        break
    time.sleep(0.02)
process.send_signal(signal.SIGTERM)
try:
    process.wait(timeout=args.limit)
except subprocess.TimeoutExpired:
    process.kill()
    process.wait()
if first_frame is None:
    print(open(log_path, errors="replace").read()[-4000:])
    sys.exit("FAIL: no first frame in the calibration run")
log("first frame after %.2f s" % first_frame)
shutil.rmtree(home, ignore_errors=True)

# The first user's run in the shared temporary folder, quit while the feeds still download.
kinds = ["stored", "fresh"] + (["first-user", "second-user"] if second_uid is not None else [])
methods = ["ctrl+q", "SIGTERM", "SIGINT"]
rng = random.Random(args.seed)
for i in range(args.runs):
    if args.random:
        moment = rng.uniform(0, 1.2 * first_frame)
    else:
        moment = 1.2 * first_frame * (i + 0.5) / args.runs
    run(i + 1, kinds[i % len(kinds)], methods[i % len(methods)], moment)

server.shutdown()
shutil.rmtree(work, ignore_errors=True)
if failures:
    print("FAIL: %d of %d runs did not end in order:" % (len(failures), args.runs))
    print("\n".join(failures))
    sys.exit(1)
log("all %d runs ended in order" % args.runs)
