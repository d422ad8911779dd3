#!/usr/bin/env python3
"""Runs every GoogleTest program of a build whole, in one process each, in a shuffled order.

ctest runs each test in a process of its own, which hides a test that leaves a hook, a service or a global
behind for the next one. Here each program runs all of its tests at once, shuffled with a seed that is
printed (run it again with --seed to repeat an order), in the environment ctest gives its tests: the
command ctest would run (its launcher with the environment and, for the window tests, the X server
wrapper), the ENVIRONMENT property and the working directory, all read from `ctest --show-only=json-v1`.

A skipped test fails the run unless tests/allowed-skips.txt names it with a reason: ctest counts a skip as
a pass, so a check that skips on the CI machine would never be noticed. So does a program that ends with
status 0 without GoogleTest's summary: something ended it in the middle of a test, and the tests after it
never ran. tests/whole-run-exclusions.txt names the tests that cannot share a process, each with the
reason; they still run in ctest, whose launcher (tests/support/gtest-verdict.sh) judges skips and the
summary there as this script does here.

Usage: tests/run-whole-binaries.py [--build build] [--seed N] [--jobs N] [--timeout S] [--only NAME]
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ALLOWED_SKIPS = HERE / "allowed-skips.txt"
EXCLUSIONS = HERE / "whole-run-exclusions.txt"


def programs(build):
    """Each test program once: its command prefix (launcher and program), environment and directory."""
    shown = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"], check=True,
                           capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(shown).get("tests", []):
        command = test.get("command") or []
        filters = [i for i, arg in enumerate(command) if arg.startswith("--gtest_filter=")]
        if not filters:
            continue  # not a GoogleTest case (the scripts and the layering check)
        prefix = command[:filters[0]]
        program = Path(prefix[-1]).name
        if program in found:
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        for assignment in properties.get("ENVIRONMENT", []):
            name, _, value = assignment.partition("=")
            env[name] = value
        found[program] = {"command": prefix, "env": env,
                          "cwd": properties.get("WORKING_DIRECTORY") or str(build)}
    return found


def listed(path):
    """The entries of a list file: a first word, then its reason; '#' starts a comment line."""
    entries = {}
    if path.exists():
        for line in path.read_text().splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                name, _, reason = line.partition(" ")
                entries[name] = reason.strip()
    return entries


def allowed_skips():
    """The tests that may skip (a full test name, then its reason)."""
    return listed(ALLOWED_SKIPS)


def exclusions():
    """Per program, the GoogleTest patterns left out of its whole run ('program:pattern', then why)."""
    left_out = {}
    for entry in listed(EXCLUSIONS):
        program, _, pattern = entry.partition(":")
        left_out.setdefault(program, []).append(pattern)
    return left_out


def default_signals():
    """In the child before its program starts: the signals back to their default actions, as ctest gives
    its tests. A script's background job (`./test.sh &`, nohup) starts with SIGINT, SIGQUIT or SIGHUP
    ignored, and an ignored signal stays ignored across exec."""
    for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM, signal.SIGPIPE):
        signal.signal(number, signal.SIG_DFL)


def run(name, program, seed, timeout, logs, left_out):
    command = program["command"] + ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
    if left_out:
        command.append("--gtest_filter=-" + ":".join(left_out))
    started = time.monotonic()
    try:
        done = subprocess.run(command, env=program["env"], cwd=program["cwd"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace", timeout=timeout,
                              preexec_fn=default_signals)
        output, status = done.stdout, done.returncode
    except subprocess.TimeoutExpired as e:
        output = (e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else e.stdout) or ""
        output += f"\n*** {name}: no end after {timeout} s\n"
        status = "timeout"
    seconds = time.monotonic() - started
    (logs / f"{name}.log").write_text(output)
    # (ctest's launcher, tests/support/gtest-verdict.sh, passes GoogleTest's skip lines on in lower case.)
    skipped = sorted(set(re.findall(r"^\[  (?:SKIPPED|skipped) \] ([^\s.]+\.[^\s,]+)", output, re.MULTILINE)))
    failed = sorted(set(re.findall(r"^\[  FAILED  \] ([^\s.]+\.[^\s,]+)", output, re.MULTILINE)))
    ran = re.search(r"^\[==========\] (\d+) tests? from \d+ test suites? ran", output, re.MULTILINE)
    passed = re.search(r"^\[  PASSED  \] \d+ tests?\.", output, re.MULTILINE)
    none_ran = status == 0 and ran is not None and int(ran.group(1)) == 0
    unfinished = status == 0 and (ran is None or passed is None)
    return name, status, seconds, skipped, failed, output, none_ran, unfinished


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--seed", type=int, help="the shuffle's seed (a random one, printed, if not given)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=1200, help="seconds for one program")
    parser.add_argument("--only", action="append", help="run only this program (repeatable)")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    seed = args.seed if args.seed is not None else random.randint(1, 99999)
    found = programs(build)
    if args.only:
        found = {name: program for name, program in found.items() if name in args.only}
    if not found:
        print("run-whole-binaries: no test programs found in " + str(build))
        return 1
    logs = build / "whole-binaries"
    logs.mkdir(exist_ok=True)
    allowed = allowed_skips()
    left_out = exclusions()
    print(f"Running {len(found)} test programs whole, shuffled with seed {seed} "
          f"(repeat: {sys.argv[0]} --seed {seed}); logs in {logs}", flush=True)

    bad = []
    excluded = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = [pool.submit(run, name, program, seed, args.timeout, logs, left_out.get(name, []))
                for name, program in found.items()]
        for job in concurrent.futures.as_completed(jobs):
            name, status, seconds, skipped, failed, output, none_ran, unfinished = job.result()
            unlisted = [s for s in skipped if s not in allowed]
            ok = status == 0 and not unlisted
            if none_ran and left_out.get(name):
                # Every test of the program is listed in the exclusions: ctest alone runs them.
                print(f"left {name}: all its tests are excluded from the whole run "
                      f"({' '.join(left_out[name])}; see {EXCLUSIONS.name}), ctest runs each alone", flush=True)
                excluded.append(name)
                continue
            if none_ran:
                ok = False
                print(f"FAIL {name}: no test ran", flush=True)
                bad.append(name)
                continue
            if unfinished:
                print(f"FAIL {name} ({seconds:.1f} s, seed {seed}): ended with status 0 without GoogleTest's "
                      "summary; last lines:\n         " + "\n         ".join(output.splitlines()[-15:]),
                      flush=True)
                bad.append(name)
                continue
            print(f"{'ok  ' if ok else 'FAIL'} {name} ({seconds:.1f} s, seed {seed})"
                  + (f", exit {status}" if status != 0 else "")
                  + (f", skipped without a listed reason: {' '.join(unlisted)}" if unlisted else ""),
                  flush=True)
            for test in failed:
                print(f"       failed: {test}")
            if status != 0 and not failed:
                print("       last lines:\n         " + "\n         ".join(output.splitlines()[-15:]))
            if not ok:
                bad.append(name)
    if bad:
        print(f"run-whole-binaries: {len(bad)} of {len(found)} programs failed with seed {seed}: "
              + " ".join(sorted(bad)))
        return 1
    whole = len(found) - len(excluded)
    print(f"run-whole-binaries: all {whole} programs passed whole with seed {seed}"
          + (f"; {len(excluded)} left to ctest alone ({' '.join(sorted(excluded))})" if excluded else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
