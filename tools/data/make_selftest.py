#!/usr/bin/env python3
"""Generates resources/tests.json, the reference table of the moving-object self-test: for a few
observers and dates, the vector from the observer to the Moon and to the planets and their apparent
magnitudes.

The references come from independent libraries, never from this program's own code:
- Positions: ERFA (Debian liberfa1 2.0.0-1, through ctypes). The Earth is eraEpv00 (heliocentric,
  BCRS axes), the planets eraPlan94 (heliocentric, J2000 equator and equinox), the Moon eraMoon98
  (geocentric, GCRS). The observer stands on the WGS84 ellipsoid (eraGd2gc) and is carried to GCRS by
  eraC2t06a (polar motion neglected, UT1 taken as UTC). Vectors are geometric (no light time, no
  aberration), in astronomical units on J2000 equatorial axes.
- Magnitudes: astronomy-engine 2.1.19 (npm; Illumination(body, time).mag, geocentric).

Times in the file are Julian dates in UT. Usage: make_selftest.py [astronomy-engine package folder]
"""
import ctypes
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
ERFA = ctypes.CDLL("liberfa.so.1")
D = ctypes.c_double
PV = (D * 3) * 2

OBSERVERS = [
    {"elev": 46.0, "lon": -0.0014, "lat": 51.4778},      # Greenwich
    {"elev": 2400.0, "lon": -70.7366, "lat": -30.1690},  # Cerro Tololo
    {"elev": 0.0, "lon": 139.6917, "lat": 35.6895},      # Tokyo
]
# (year, month, day, fraction of day) in UTC
DATES = [(2000, 1, 1, 0.5), (2012, 6, 6, 0.125), (2024, 3, 20, 0.75), (2026, 12, 14, 0.0)]
BODIES = [  # id, ERFA planet number (0 for the Moon), astronomy-engine name
    ("m301", 0, "Moon"), ("p1", 1, "Mercury"), ("p2", 2, "Venus"), ("p4", 4, "Mars"),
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


def earth_heliocentric(tt1, tt2):
    pvh, pvb = PV(), PV()
    ERFA.eraEpv00(D(tt1), D(tt2), pvh, pvb)
    return [pvh[0][i] for i in range(3)]


def planet_heliocentric(tt1, tt2, number):
    pv = PV()
    check(ERFA.eraPlan94(D(tt1), D(tt2), number, pv), "eraPlan94")
    return [pv[0][i] for i in range(3)]


def moon_geocentric(tt1, tt2):
    pv = PV()
    ERFA.eraMoon98(D(tt1), D(tt2), pv)
    return [pv[0][i] for i in range(3)]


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
    entries, requests = [], []
    for n, (y, m, d, frac) in enumerate(DATES):
        obs = OBSERVERS[n % len(OBSERVERS)]
        u1, u2 = utc_jd(y, m, d, frac)
        tt1, tt2 = tt_of_utc(u1, u2)
        earth = earth_heliocentric(tt1, tt2)
        here = observer_gcrs(obs, tt1, tt2, u1, u2)
        seconds = round(frac * 86400)
        iso = f"{y:04d}-{m:02d}-{d:02d}T{seconds // 3600:02d}:{seconds // 60 % 60:02d}:00Z"
        for uid, number, name in BODIES:
            if number == 0:
                moon = moon_geocentric(tt1, tt2)
                delta = [moon[i] - here[i] for i in range(3)]
            else:
                planet = planet_heliocentric(tt1, tt2, number)
                delta = [planet[i] - earth[i] - here[i] for i in range(3)]
            entries.append({"observer": dict(obs), "jd": u1 + u2, "orvella_id": uid,
                            "results": {"delta": [float(f"{v:.12g}") for v in delta]}})
            requests.append([name, iso])
    for entry, mag in zip(entries, magnitudes(package, requests)):
        entry["results"]["ap_mag"] = round(mag, 3)
    with open(os.path.join(RESOURCES, "tests.json"), "w") as f:
        json.dump(entries, f, indent=1)
        f.write("\n")
    print(f"tests.json: {len(entries)} entries")


if __name__ == "__main__":
    main()
