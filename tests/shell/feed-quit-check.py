#!/usr/bin/env python3
"""A quit while a large feed answer is being checked ends the program at once, and a start right after
it opens the window.

A loopback data server answers the asteroid feed with 100,000 records (made here, gzip-compressed);
every other feed is answered 404. The program runs under an X server (DISPLAY) on a fresh home whose
settings name that server. Once the asteroid answer has been unpacked on the feeds' queue (the log's
"un-gzipping" after its "download successful"), it is quit: by Ctrl+Q (xdotool), SIGTERM or SIGINT in
turn. The run must then end with status 0, no sanitizer report, the crash flag clear, and nothing of the
answer stored, and long before the answer could have been checked: a first run, left to take the answer,
measures how long its check takes on this machine now (from "un-gzipping" until the copy is stored), and
each quit must have ended within half of that, a hang guard several times what a quit takes. A start
right after the end on the same home must open its window (its first frame) rather than find the folder
in use.

Then the same quits come during start-ups that load that answer as stored by the first run (100,000
records in the home's asteroidOrbits.json): once the set-up steps have begun, while the stored copy is
being decoded. A run that loads it undisturbed measures how long the rest of such a start-up takes; each
quit must end within half of that, with status 0, the crash flag clear, the stored copy exactly as it was
(nothing renamed or written beside it), and a start right after must open its window and take the copy.

Usage: feed-quit-check.py <orvella executable> [--records N] [--runs N]
Environment: ORVELLA_RESOURCES (the bundle), ORVELLA_UI_CHECK_PRELOAD (preloaded libraries), DISPLAY.
"""

import argparse
import gzip
import hashlib
import http.server
import json
import os
import plistlib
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
parser.add_argument("--records", type=int, default=100000)
parser.add_argument("--runs", type=int, default=3, help="quits, by Ctrl+Q, SIGTERM and SIGINT in turn")
parser.add_argument("--keep", help="a folder to copy the logs of failed runs into")
args = parser.parse_args()

bundle = os.environ["ORVELLA_RESOURCES"]
preload = os.environ.get("ORVELLA_UI_CHECK_PRELOAD", "")
work = tempfile.mkdtemp(prefix="feed-quit-check-")
failures = []


def log(text):
    print(text, flush=True)


def default_signals():
    """In the child before the program starts: the signals it is sent at their default actions. A
    background job of a shell starts with SIGINT ignored, and an ignored signal stays ignored across exec
    and a new session alike."""
    for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM, signal.SIGPIPE):
        signal.signal(number, signal.SIG_DFL)


# ---- the answer: 100,000 asteroids, each a built-in asteroid's orbit under an identifier of its own ----

built_in = json.load(open(os.path.join(bundle, "asteroids.json")))["objects"]
records = []
for i in range(args.records):
    record = json.loads(json.dumps(built_in[i % len(built_in)]))
    name = "Check %d" % (i + 1)
    record["names"] = {"common": {"default": name}, "uniqueId": "check%d" % (i + 1)}
    record["data"] = {"number": 900000 + i}
    record["orbit"]["argumentOfPerihelion"] = (record["orbit"]["argumentOfPerihelion"] + i * 0.001) % 360
    records.append(record)
answer = gzip.compress(json.dumps({"version": 3, "objects": records}).encode(), compresslevel=6)
records = None
log("the asteroid answer: %d records, %.1f MiB compressed" % (args.records, len(answer) / 2**20))
ASTEROIDS = "/data/asteroids/v5/asteroids.json.gz"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_GET(self):
        try:
            if self.path.split("?")[0] == ASTEROIDS:
                self.send_response(200)
                self.send_header("Content-Type", "application/gzip")
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)
            else:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
address = "http://127.0.0.1:%d" % server.server_address[1]
version = plistlib.load(open(os.path.join(bundle, "Info.plist"), "rb"))["CFBundleShortVersionString"]


def make_home(name):
    home = os.path.join(work, name)
    os.mkdir(home, 0o700)
    settings = {"lastVersionRun": {"t": "string", "v": version},
                "dataServerAddress": {"t": "string", "v": address},
                "locationAuthorizationStatus": {"t": "int", "v": 4}}
    json.dump(settings, open(os.path.join(home, "defaults.json"), "w"))
    return home


def start(home, log_path):
    env = dict(os.environ, ORVELLA_HOME=home, ORVELLA_VERBOSE="1", TZ="UTC", LANG="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    if preload:
        env["LD_PRELOAD"] = preload
    out = open(log_path, "w")
    return subprocess.Popen([args.exe, "--size", "800x600", "--run-for", "600"], env=env, stdout=out,
                            stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=default_signals)


def text_of(path):
    return open(path, errors="replace").read()


def wait_for(condition, seconds, process=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        if process is not None and process.poll() is not None:
            return condition()
        time.sleep(0.01)
    return False


def unpacking(path):
    """Whether the asteroid answer has reached the feeds' queue and been unpacked there."""
    text = text_of(path)
    at = text.find("download successful: " + address + ASTEROIDS)
    return at >= 0 and "un-gzipping" in text[at:]


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def xdotool(*arguments):
    try:
        return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None


def window_of(process):
    found = xdotool("search", "--onlyvisible", "--pid", str(process.pid), "--name", "^Orvella")
    return found.stdout.split()[0] if found and found.returncode == 0 and found.stdout.split() else None


def quit_by(process, method):
    if method != "ctrl+q":
        process.send_signal(signal.SIGTERM if method == "SIGTERM" else signal.SIGINT)
        return
    window = window_of(process)
    if window:
        # Through the server's input (XTEST) to the focused window.
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--clearmodifiers", "ctrl+q")


SANITIZER = re.compile(r"ERROR: (Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer|runtime error:|"
                       r"Fatal error:|SUMMARY: \w+Sanitizer|terminate called|Segmentation fault")


def fail(summary, log_path):
    failures.append(summary)
    log(summary)
    print("\n".join(text_of(log_path).splitlines()[-40:]))
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        shutil.copy(log_path, os.path.join(args.keep, os.path.basename(log_path)))


# ---- calibration: how long the answer's check takes when nothing interrupts it ----

home = make_home("calibration")
log_path = os.path.join(work, "calibration.txt")
process = start(home, log_path)
stored = os.path.join(home, "asteroidOrbits.json")
if not wait_for(lambda: unpacking(log_path), 300, process):
    stop(process)
    print(text_of(log_path)[-4000:])
    sys.exit("FAIL: the calibration run never unpacked the asteroid answer")
unpacked = time.monotonic()
if not wait_for(lambda: os.path.exists(stored), 900, process):
    stop(process)
    print(text_of(log_path)[-4000:])
    sys.exit("FAIL: the calibration run never stored the asteroid answer")
check_seconds = time.monotonic() - unpacked
stop(process)
# The stored answer is what the quits during start-up load.
stored_copy = os.path.join(work, "asteroidOrbits.json")
shutil.copy2(stored, stored_copy)
shutil.rmtree(home, ignore_errors=True)
bound = check_seconds / 2
log("the answer's check took %.1f s; a quit during it must end within %.1f s" % (check_seconds, bound))

# ---- the quits ----

methods = ["ctrl+q", "SIGTERM", "SIGINT"]
for i in range(args.runs):
    method = methods[i % len(methods)]
    home = make_home("run-%d" % (i + 1))
    log_path = os.path.join(work, "run-%d.txt" % (i + 1))
    process = start(home, log_path)
    if not wait_for(lambda: unpacking(log_path), 300, process):
        stop(process)
        fail("run %d: the asteroid answer was never unpacked" % (i + 1), log_path)
        continue
    quit_at = time.monotonic()
    quit_by(process, method)
    ended = wait_for(lambda: process.poll() is not None, bound)
    took = time.monotonic() - quit_at
    problems = []
    if not ended:
        problems.append("still running %.1f s after the quit" % bound)
        stop(process)
    elif process.returncode != 0:
        problems.append("exit status %s" % process.returncode)
    text = text_of(log_path)
    if SANITIZER.search(text):
        problems.append("a sanitizer report or fatal error in the log")
    if os.path.exists(os.path.join(home, "asteroidOrbits.json")):
        problems.append("the answer was stored")
    try:
        if json.load(open(os.path.join(home, "defaults.json"))).get("crashed", {}).get("v", False):
            problems.append("the crash flag is set")
    except (OSError, ValueError) as e:
        problems.append("the settings cannot be read: %s" % e)
    # The next start on the same home, right after the end.
    again_path = os.path.join(work, "run-%d-again.txt" % (i + 1))
    again = start(home, again_path)
    if not wait_for(lambda: "First frame" in text_of(again_path), 300, again):
        problems.append("the start after it drew no first frame (status %s)" % again.poll())
        log_path = again_path
    stop(again)
    summary = "run %d: %s during the answer's check: %s" % (
        i + 1, method, "; ".join(problems) if problems else "ended after %.2f s, then a start opened" % took)
    if problems:
        fail(summary, log_path)
    else:
        log(summary)
    shutil.rmtree(home, ignore_errors=True)

# ---- quits during a start-up that loads the stored answer ----


def home_with_stored_copy(name):
    home = make_home(name)
    shutil.copy2(stored_copy, os.path.join(home, "asteroidOrbits.json"))
    return home


def file_state(path):
    try:
        with open(path, "rb") as f:
            return (hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns)
    except OSError:
        return None


STARTING = "Set-up step 1 (settings)"  # logged while the stored copies are being decoded

# How long the rest of such a start-up takes when nothing interrupts it.
home = home_with_stored_copy("start-up-calibration")
log_path = os.path.join(work, "start-up-calibration.txt")
process = start(home, log_path)
if not wait_for(lambda: STARTING in text_of(log_path), 300, process):
    stop(process)
    print(text_of(log_path)[-4000:])
    sys.exit("FAIL: the start-up calibration run never began its set-up steps")
starting = time.monotonic()
if not wait_for(lambda: "First frame" in text_of(log_path), 900, process):
    stop(process)
    print(text_of(log_path)[-4000:])
    sys.exit("FAIL: the start-up calibration run drew no first frame")
rest_seconds = time.monotonic() - starting
stop(process)
shutil.rmtree(home, ignore_errors=True)
start_bound = rest_seconds / 2
log("the rest of a start-up that loads the stored answer took %.1f s; a quit in it must end within %.1f s"
    % (rest_seconds, start_bound))

for i in range(args.runs):
    method = methods[i % len(methods)]
    home = home_with_stored_copy("start-up-%d" % (i + 1))
    copy_path = os.path.join(home, "asteroidOrbits.json")
    before = file_state(copy_path)
    log_path = os.path.join(work, "start-up-%d.txt" % (i + 1))
    process = start(home, log_path)
    if not wait_for(lambda: STARTING in text_of(log_path), 300, process):
        stop(process)
        fail("start-up %d: the set-up steps never began" % (i + 1), log_path)
        continue
    if method == "ctrl+q":
        # The key goes to the window: it must be there (the loading screen) first.
        wait_for(lambda: window_of(process) is not None, 30, process)
    quit_at = time.monotonic()
    quit_by(process, method)
    ended = wait_for(lambda: process.poll() is not None, start_bound)
    took = time.monotonic() - quit_at
    problems = []
    if not ended:
        # How long it does take, for the report (it ends in order once start-up is over).
        late = wait_for(lambda: process.poll() is not None, 120)
        problems.append("still running %.1f s after the quit (%s)" % (
            start_bound, "ended after %.1f s" % (time.monotonic() - quit_at) if late else "still running"))
        stop(process)
    elif process.returncode != 0:
        problems.append("exit status %s" % process.returncode)
    text = text_of(log_path)
    if SANITIZER.search(text):
        problems.append("a sanitizer report or fatal error in the log")
    if re.search(r"error processing the stored copy of asteroidOrbits\.json|"
                 r"The stored copy \S*asteroidOrbits\.json", text):
        problems.append("the stored copy was reported as unusable")
    if file_state(copy_path) != before:
        problems.append("the stored copy was changed or removed")
    leftovers = [n for n in os.listdir(home) if n.startswith("asteroidOrbits.json") and n != "asteroidOrbits.json"]
    if leftovers:
        problems.append("beside the stored copy: %s" % ", ".join(sorted(leftovers)))
    try:
        if json.load(open(os.path.join(home, "defaults.json"))).get("crashed", {}).get("v", False):
            problems.append("the crash flag is set")
    except (OSError, ValueError) as e:
        problems.append("the settings cannot be read: %s" % e)
    again_path = os.path.join(work, "start-up-%d-again.txt" % (i + 1))
    again = start(home, again_path)
    if not wait_for(lambda: "First frame" in text_of(again_path), 900, again):
        problems.append("the start after it drew no first frame (status %s)" % again.poll())
        log_path = again_path
    elif re.search(r"The stored copy \S*asteroidOrbits\.json (was refused|cannot be read|holds more)",
                   text_of(again_path)):
        problems.append("the start after it refused the stored copy")
        log_path = again_path
    stop(again)
    summary = "start-up %d: %s while the stored answer loads: %s" % (
        i + 1, method, "; ".join(problems) if problems else "ended after %.2f s, then a start opened" % took)
    if problems:
        fail(summary, log_path)
    else:
        log(summary)
    shutil.rmtree(home, ignore_errors=True)

server.shutdown()
shutil.rmtree(work, ignore_errors=True)
if failures:
    print("FAIL: %d of %d quits:" % (len(failures), 2 * args.runs))
    print("\n".join(failures))
    sys.exit(1)
log("all %d quits during the answer's check and %d during a start-up that loads it ended in order"
    % (args.runs, args.runs))
