#!/usr/bin/env python3
"""Times how long the real program takes to end after a SIGTERM that comes while a large feed is being
read: from the signal to the end of the process, as a person waiting for the folder to be free sees it.

A loopback data server answers the asteroid feed with a large gzip answer (records up to 64 MiB unpacked
by default, the largest answer a feed takes); every other feed is answered 404. The program runs under an
X server of its own (tests/support/with-x-server.sh) on fresh homes.
  1. answer: SIGTERM once the log says the answer is being unpacked ("un-gzipping"), and at delays after
     that, through its unpacking, parsing and check; once the log says its records are checked ("checked
     the N records"), and at delays after that, through the free of the decoded answer, the writing of
     the stored form and the making of the objects; and once the copy to store is being written (the
     store's temporary file is there);
  2. start-up: SIGTERM at delays after the launch of a start-up that loads that answer as a first run
     stored it (the stored copy's read and decoding, then the rest of the set-up steps).
Both on an idle machine and with the program pinned (taskset) to one CPU that three busy loops share. For
each stage it prints the median and the largest time to the end, with the machine's load average.
Never part of CI: the figures depend on the machine and its load.

Usage: bench/shell/quit-bench.py [--build build] [--records N | --mib M] [--runs N] [--only idle|busy]
                                 [--stages answer,checked,stored,start-up]
"""

import argparse
import gzip
import http.server
import json
import os
import plistlib
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
parser = argparse.ArgumentParser()
parser.add_argument("--build", default=os.path.join(root, "build"))
parser.add_argument("--records", type=int, help="records of the answer (default: as many as --mib holds)")
parser.add_argument("--mib", type=float, default=63.9, help="size of the answer unpacked, in MiB")
parser.add_argument("--runs", type=int, default=2, help="quits at each delay")
parser.add_argument("--only", choices=["idle", "busy"])
parser.add_argument("--stages", default="answer,checked,stored,start-up",
                    help="which stages to time, of answer, checked, stored, start-up")
args = parser.parse_args()
stages = set(args.stages.split(","))

if not os.environ.get("QUIT_BENCH_INNER"):
    os.environ["QUIT_BENCH_INNER"] = "1"
    os.environ.pop("QT_QPA_PLATFORM", None)
    os.execv(os.path.join(root, "tests/support/with-x-server.sh"),
             ["with-x-server.sh", "-s", "-screen 0 1280x800x24", sys.executable, os.path.abspath(__file__)]
             + sys.argv[1:])

exe = os.path.join(os.path.abspath(args.build), "src/orvella")
if not os.access(exe, os.X_OK):
    sys.exit("No %s: build it first (cmake --build %s --target orvella)" % (exe, args.build))
bundle = os.environ.get("ORVELLA_RESOURCES") or os.path.join(root, "resources")
work = tempfile.mkdtemp(prefix="quit-bench-")

built_in = json.load(open(os.path.join(bundle, "asteroids.json")))["objects"]

def bench_record(i):
    record = json.loads(json.dumps(built_in[i % len(built_in)]))
    record["names"] = {"common": {"default": "Bench %d" % (i + 1)}, "uniqueId": "bench%d" % (i + 1)}
    record["data"] = {"number": 900000 + i}
    return record


records = []
size = len('{"version": 3, "objects": []}')
while (len(records) < args.records) if args.records else True:
    record = bench_record(len(records))
    grown = len(json.dumps(record)) + 2
    if not args.records and size + grown > args.mib * 2**20:
        break
    size += grown
    records.append(record)
text = json.dumps({"version": 3, "objects": records}).encode()
answer = gzip.compress(text, compresslevel=6)
print("the asteroid answer: %d records, %.1f MiB unpacked, %.1f MiB packed"
      % (len(records), len(text) / 2**20, len(answer) / 2**20), flush=True)
records = text = None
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
homes = 0


def make_home(stored=None):
    global homes
    homes += 1
    home = os.path.join(work, "home-%d" % homes)
    os.mkdir(home, 0o700)
    settings = {"lastVersionRun": {"t": "string", "v": version},
                "dataServerAddress": {"t": "string", "v": address},
                "locationAuthorizationStatus": {"t": "int", "v": 4}}
    json.dump(settings, open(os.path.join(home, "defaults.json"), "w"))
    if stored:
        shutil.copy2(stored, os.path.join(home, "asteroidOrbits.json"))
    return home


def default_signals():
    for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM, signal.SIGPIPE):
        signal.signal(number, signal.SIG_DFL)


def start(home, log_path, cpu):
    env = dict(os.environ, ORVELLA_HOME=home, ORVELLA_VERBOSE="1", TZ="UTC", LANG="C.UTF-8",
               ORVELLA_RESOURCES=bundle)
    command = [exe, "--size", "800x600", "--run-for", "600"]
    if cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    return subprocess.Popen(command, env=env, stdout=open(log_path, "w"), stderr=subprocess.STDOUT,
                            start_new_session=True, preexec_fn=default_signals)


def text_of(path):
    return open(path, errors="replace").read()


def wait_for(condition, seconds, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        if process.poll() is not None:
            return condition()
        time.sleep(0.005)
    return False


def unpacking(path):
    t = text_of(path)
    at = t.find("download successful: " + address + ASTEROIDS)
    return at >= 0 and "un-gzipping" in t[at:]


def checked(path):
    t = text_of(path)
    at = t.find("download successful: " + address + ASTEROIDS)
    return at >= 0 and " records of the answer" in t[at:]


def quit_and_time(process):
    """SIGTERM now; seconds until the process has ended (None when it had ended before)."""
    if process.poll() is not None:
        return None
    signalled = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return float("inf")
    return time.monotonic() - signalled


def store_the_answer():
    """The answer as a first run stores it: what the start-up quits load."""
    home = make_home()
    log_path = os.path.join(work, "store.txt")
    process = start(home, log_path, None)
    stored = os.path.join(home, "asteroidOrbits.json")
    if not wait_for(lambda: os.path.exists(stored), 900, process):
        process.kill()
        sys.exit("the first run never stored the answer:\n" + text_of(log_path)[-3000:])
    quit_and_time(process)
    copy = os.path.join(work, "asteroidOrbits.json")
    shutil.copy2(stored, copy)
    shutil.rmtree(home, ignore_errors=True)
    print("the stored copy: %.1f MiB" % (os.path.getsize(copy) / 2**20), flush=True)
    return copy


def report(stage, times, load):
    ended = [t for t in times if t is not None]
    if not ended:
        print("  %-40s no quit came before the run's own end" % stage, flush=True)
        return
    print("  %-40s %2d quits: median %.2f s, largest %.2f s (load %.1f)"
          % (stage, len(ended), statistics.median(ended), max(ended), load), flush=True)


def bench(condition, cpu, stored):
    print("== %s" % condition, flush=True)
    runs = 0

    def log_path():
        nonlocal runs
        runs += 1
        return os.path.join(work, "%s-%d.txt" % (condition.split()[0], runs))

    def answer_quits(stage, reached, delays, what):
        for delay in delays:
            times = []
            load = os.getloadavg()[0]
            for _ in range(args.runs):
                home = make_home()
                path = log_path()
                process = start(home, path, cpu)
                if not wait_for(lambda: reached(path), 900, process):
                    process.kill()
                    process.wait()
                    print("  (the answer never reached %s)" % what)
                    continue
                time.sleep(delay)
                times.append(quit_and_time(process))
                shutil.rmtree(home, ignore_errors=True)
            report("%s: %.2f s after %s" % (stage, delay, what), times, load)

    if "answer" in stages:
        answer_quits("answer", unpacking, (0.0, 0.3, 1.0, 2.0), "un-gzipping")
    # The end of the record checks, then the free of the decoded answer, the stored form's writing and the
    # making of the objects (the log says when the checks end; what follows is reached by delays).
    if "checked" in stages:
        answer_quits("answer", checked, (0.0, 0.05, 0.15, 0.3, 0.6, 1.0), "the checks")
    if "stored" in stages:
        stored_quits(cpu, log_path)
    if "start-up" in stages:
        start_up_quits(cpu, stored, log_path)


def stored_quits(cpu, log_path):
    """While the copy to store is written (its temporary file beside the store is there)."""
    times = []
    load = os.getloadavg()[0]
    for _ in range(args.runs):
        home = make_home()
        process = start(home, log_path(), cpu)
        writing = lambda: any(n.startswith("asteroidOrbits.json.tmp-") for n in os.listdir(home))
        if not wait_for(writing, 900, process):
            process.kill()
            process.wait()
            print("  (the answer was never stored)")
            continue
        times.append(quit_and_time(process))
        left = [n for n in os.listdir(home) if ".tmp-" in n]
        if left:
            print("  (a quit left %s)" % ", ".join(left))
        shutil.rmtree(home, ignore_errors=True)
    report("answer: while its copy is written", times, load)


def start_up_quits(cpu, stored, log_path):
    for delay in (0.2, 0.4, 0.6, 0.8, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0):
        times = []
        load = os.getloadavg()[0]
        for _ in range(args.runs):
            home = make_home(stored)
            process = start(home, log_path(), cpu)
            time.sleep(delay)
            times.append(quit_and_time(process))
            shutil.rmtree(home, ignore_errors=True)
        report("start-up with the stored copy: %.1f s" % delay, times, load)


stored = store_the_answer() if "start-up" in stages else None
if args.only != "busy":
    bench("idle", None, stored)
if args.only != "idle":
    cpu = os.cpu_count() - 1
    loops = [subprocess.Popen(["taskset", "-c", str(cpu), "sh", "-c", "while :; do :; done"]) for _ in range(3)]
    try:
        bench("one CPU (%d) shared with three busy loops" % cpu, cpu, stored)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
server.shutdown()
shutil.rmtree(work, ignore_errors=True)
