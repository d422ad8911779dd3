#!/usr/bin/env python3
"""Generates resources/tests.json, the reference table of the moving-object self-test: for a few
observers and dates, the vector from the observer to the Moon and to the planets and their apparent
magnitudes.

The references come from independent libraries, never from this program's own code:
- Positions of the Moon and the planets: the Swiss Ephemeris (Debian libswe2.0 2.10.03-3, through
  ctypes, with the files sepl_18.se1 and semo_18.se1 of swe-basic-data 4.0-20221111-2, compressed from
  JPL's DE431): geocentric, geometric (no light time, no aberration, no deflection), J2000 equator.
- The observer: ERFA (Debian liberfa1 2.0.0-1, through ctypes). The observer stands on the WGS84
  ellipsoid (eraGd2gc) and is carried to GCRS by eraC2t06a (polar motion neglected, UT1 taken as UTC);
  UTC to TT by eraUtctai and eraTaitt.
Vectors are in astronomical units on J2000 equatorial axes.

It also writes tests/fixtures/solar-system/geocentric.json: the geocentric vectors alone, at the same
moments, which the tests of the planet and moon files compare with the built-in theory.
- Magnitudes: astronomy-engine 2.1.19 (npm; Illumination(body, time).mag, geocentric).

Times in the file are Julian dates in UT. Usage: make_selftest.py [astronomy-engine package folder]
"""
import ctypes
import hashlib
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
FIXTURES = os.path.join(HERE, "..", "..", "tests", "fixtures", "solar-system")
ERFA = ctypes.CDLL("liberfa.so.1")
SWE = ctypes.CDLL("libswe.so.2")
EPHE = "/usr/share/libswe/ephe"
EPHE_FILES = {
    "sepl_18.se1": "0b7e416e3c1be9e6a0dd1d711dae7f7685793a0e7df13f76363a493dc27b6ea1",
    "semo_18.se1": "ecfa54dbf5bc0b5a9bc3e04ed28629a821e98625eacae38f4070593bba0e2980",
}
# SWIEPH | TRUEPOS | J2000 | NONUT | NOGDEFL | NOABERR | EQUATORIAL | XYZ
SWE_FLAGS = 2 | 16 | 32 | 64 | 512 | 1024 | 2048 | 4096
D = ctypes.c_double
PV = (D * 3) * 2

OBSERVERS = [
    {"elev": 46.0, "lon": -0.0014, "lat": 51.4778},      # Greenwich
    {"elev": 2400.0, "lon": -70.7366, "lat": -30.1690},  # Cerro Tololo
    {"elev": 0.0, "lon": 139.6917, "lat": 35.6895},      # Tokyo
]
# (year, month, day, fraction of day) in UTC
DATES = [(2000, 1, 1, 0.5), (2012, 6, 6, 0.125), (2024, 3, 20, 0.75), (2026, 12, 14, 0.0)]
BODIES = [  # id, Swiss Ephemeris body number, astronomy-engine name
    ("m301", 1, "Moon"), ("p1", 2, "Mercury"), ("p2", 3, "Venus"), ("p4", 4, "Mars"),
    ("p5", 5, "Jupiter"), ("p6", 6, "Saturn"), ("p7", 7, "Uranus"), ("p8", 8, "Neptune"),
]


def check(status, what):
    if status < 0 or status > 1:
        sys.exit(f"{what} failed with {status}")


def utc_jd(y, m, d, frac):
    a, b = D(), D()
    check(ERFA.eraDtf2d(b"UTC", y, m, d, 0, 0, D(0.0), ctypes.byref(a), ctypes.byref(b)), "eraDtf2d")
    return a.value, b.value + frac


def tt_of_utc(u1, u2):
    t1, t2, s1, s2 = D(), D(), D(), D()
    check(ERFA.eraUtctai(D(u1), D(u2), ctypes.byref(t1), ctypes.byref(t2)), "eraUtctai")
    check(ERFA.eraTaitt(t1, t2, ctypes.byref(s1), ctypes.byref(s2)), "eraTaitt")
    return s1.value, s2.value


def geocentric(tt, body):
    xx = (D * 6)()
    err = ctypes.create_string_buffer(256)
    flags = SWE.swe_calc(D(tt), body, SWE_FLAGS, xx, err)
    if flags < 0 or not flags & 2:
        sys.exit(f"swe_calc {body}: {err.value.decode()} (flags {flags})")
    return [xx[0], xx[1], xx[2]]


def observer_gcrs(obs, tt1, tt2, ut1, ut2):
    xyz = (D * 3)()
    check(ERFA.eraGd2gc(1, D(obs["lon"] * 0.017453292519943295), D(obs["lat"] * 0.017453292519943295),
                        D(obs["elev"]), xyz), "eraGd2gc")
    rc2t = ((D * 3) * 3)()
    ERFA.eraC2t06a(D(tt1), D(tt2), D(ut1), D(ut2), D(0.0), D(0.0), rc2t)
    au_m = 149597870700.0
    # terrestrial = rc2t * celestial, so celestial = transpose(rc2t) * terrestrial
    return [sum(rc2t[k][i] * xyz[k] for k in range(3)) / au_m for i in range(3)]


def magnitudes(package, requests):
    script = (
        "const A=require(process.argv[1]);"
        "const q=JSON.parse(require('fs').readFileSync(0,'utf8'));"
        "console.log(JSON.stringify(q.map(([b,iso])=>A.Illumination(b,A.MakeTime(new Date(iso))).mag)));"
    )
    out = subprocess.run(["node", "-e", script, os.path.join(package, "astronomy.js")],
                         input=json.dumps(requests), capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def main():
    package = sys.argv[1] if len(sys.argv) > 1 else "/tmp/ae/package"
    for name, digest in EPHE_FILES.items():
        if hashlib.sha256(open(os.path.join(EPHE, name), "rb").read()).hexdigest() != digest:
            sys.exit(f"{name}: checksum mismatch")
    SWE.swe_set_ephe_path(EPHE.encode())
    entries, requests, reference = [], [], []
    for n, (y, m, d, frac) in enumerate(DATES):
        obs = OBSERVERS[n % len(OBSERVERS)]
        u1, u2 = utc_jd(y, m, d, frac)
        tt1, tt2 = tt_of_utc(u1, u2)
        here = observer_gcrs(obs, tt1, tt2, u1, u2)
        seconds = round(frac * 86400)
        iso = f"{y:04d}-{m:02d}-{d:02d}T{seconds // 3600:02d}:{seconds // 60 % 60:02d}:00Z"
        for uid, number, name in BODIES:
            centre = geocentric(tt1 + tt2, number)
            delta = [centre[i] - here[i] for i in range(3)]
            reference.append({"jd": u1 + u2, "orvella_id": uid, "geocentric": [float(f"{v:.13g}") for v in centre]})
            entries.append({"observer": dict(obs), "jd": u1 + u2, "orvella_id": uid,
                            "results": {"delta": [float(f"{v:.12g}") for v in delta]}})
            requests.append([name, iso])
    for entry, mag in zip(entries, magnitudes(package, requests)):
        entry["results"]["ap_mag"] = round(mag, 3)
    with open(os.path.join(RESOURCES, "tests.json"), "w") as f:
        json.dump(entries, f, indent=1)
        f.write("\n")
    os.makedirs(FIXTURES, exist_ok=True)
    with open(os.path.join(FIXTURES, "geocentric.json"), "w") as f:
        json.dump(reference, f, indent=1)
        f.write("\n")
    print(f"tests.json: {len(entries)} entries")


if __name__ == "__main__":
    main()
