#!/usr/bin/env python3
"""Writes tests/fixtures/solar-system/moon-far-dates.json: where independent ephemerides put the Moon, seen
from 0 N 0 E at sea level, on 44 BC March 15 and at both ends of the dates the sky is drawn for, each at
12:00 UT, with Delta-T from the Espenak & Meeus (2006) expressions.

The quantity is the one the Moon's details page shows: the topocentric, geometric direction (no light
time, aberration, deflection or nutation) as right ascension and declination on the J2000 equator, in
degrees.

- Delta-T: the Espenak & Meeus polynomials (NASA eclipse web site, "Polynomial expressions for Delta T"),
  written out below from the publication, for the decimal year of the date in the calendar of its time
  (Julian before 1582). TT = UT + Delta-T.
- The Moon, geocentric, at that TT, from the Swiss Ephemeris (Debian libswe2.0 2.10.03-3, through ctypes)
  in two ways: "de431" with the ephemeris files of Debian swe-standard-data 4.0-20221111-2 (compressed from
  JPL's DE431 numerical integration; checksums below), and "moshier" with its built-in analytical lunar
  theory (S. L. Moshier's, fitted to DE404).
- The observer: ERFA (Debian liberfa1 2.0.0-1), on the WGS84 ellipsoid (eraGd2gc), carried to GCRS by
  eraC2t06a at that TT and UT1 = UT (polar motion neglected).
PyEphem (Debian python3-ephem 4.1.4) and astronomy-engine (npm 2.1.19) do not serve here: PyEphem's Moon
leaves its lunar theory outside -1369..+2950 (1.1 degrees off DE431 at 3000 BC), and astronomy-engine's
(Brown's theory, abridged) is 10' from DE431 at 44 BC.

The libraries are loaded through ctypes, so Python 3 needs no package of its own. The packages are needed
only to write the fixture, never by the build or the tests:
  apt-get install libswe2.0 swe-standard-data liberfa1
  tools/data/make_moon_far_dates.py
"""
import ctypes
import hashlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "..", "tests", "fixtures", "solar-system", "moon-far-dates.json")
ERFA = ctypes.CDLL("liberfa.so.1")
SWE = ctypes.CDLL("libswe.so.2")
EPHE = "/usr/share/libswe/ephe"
EPHE_FILES = {  # the 600-year files that hold the three dates
    "seplm30.se1": "12555f39b9b33072d9383414ef3d0727c2df4263c1e5265604ce64de8bb097eb",
    "semom30.se1": "f437e9928ce7fbffad935a13df8c0c7394f58cdad5983ace255585a21d6f7fbc",
    "seplm06.se1": "4600a47d8362177b096e33e79ebcd7184e9f43647115ae07251c81764e4b0dc1",
    "semom06.se1": "566e9804f7ac16d9bf7658f812cba88b571f1f619e6582955255bcba8087bcc8",
    "sepl_24.se1": "63e4d1179c27090aff4729fc64daf58a689758de059fa3ee0eaaafaffb630b75",
    "semo_24.se1": "4ebb3728e61182e8b23d4fa71cec42ab73bd4df4e647ecf0f93953a07a06a49f",
}
SEFLG_JPLEPH, SEFLG_SWIEPH, SEFLG_MOSEPH = 1, 2, 4
# TRUEPOS | J2000 | NONUT | NOGDEFL | NOABERR | EQUATORIAL | XYZ
GEOMETRIC_J2000 = 16 | 32 | 64 | 512 | 1024 | 2048 | 4096
MOON = 1
D = ctypes.c_double
OBSERVER = {"lon": 0.0, "lat": 0.0, "elev": 0.0}

# (label, year, month, day, calendar): 12:00 UT on each.
DATES = [
    ("3000 BC January 1", -2999, 1, 1, "julian"),
    ("44 BC March 15", -43, 3, 15, "julian"),
    ("AD 2999 December 31", 2999, 12, 31, "gregorian"),
]


def julian_day(year, month, day, calendar):
    if month <= 2:
        year -= 1
        month += 12
    b = 0
    if calendar == "gregorian":
        a = year // 100
        b = 2 - a + a // 4
    return math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b - 1524.5


def delta_t(year, jd, calendar):
    """Espenak & Meeus (2006) for the decimal year of a date; only the expressions these dates need."""
    start = julian_day(year, 1, 1, calendar)
    y = year + (jd - start) / (julian_day(year + 1, 1, 1, calendar) - start)
    if y < -500 or y >= 2150:
        u = (y - 1820) / 100
        return -20 + 32 * u * u
    if y < 500:
        u = y / 100
        return (10583.6 - 1014.41 * u + 33.78311 * u**2 - 5.952053 * u**3 - 0.1798452 * u**4
                + 0.022174192 * u**5 + 0.0090316521 * u**6)
    sys.exit(f"no expression here for the year {y}")


def moon_geocentric(tt, ephemeris):
    xx = (D * 6)()
    err = ctypes.create_string_buffer(256)
    flags = SWE.swe_calc(D(tt), MOON, ephemeris | GEOMETRIC_J2000, xx, err)
    if flags < 0 or not flags & ephemeris:
        sys.exit(f"swe_calc: {err.value.decode()} (flags {flags})")
    return [xx[0], xx[1], xx[2]]


def observer_gcrs(tt, ut):
    xyz = (D * 3)()
    rad = math.pi / 180
    if ERFA.eraGd2gc(1, D(OBSERVER["lon"] * rad), D(OBSERVER["lat"] * rad), D(OBSERVER["elev"]), xyz):
        sys.exit("eraGd2gc failed")
    rc2t = ((D * 3) * 3)()
    ERFA.eraC2t06a(D(tt), D(0.0), D(ut), D(0.0), D(0.0), D(0.0), rc2t)
    au_m = 149597870700.0
    # terrestrial = rc2t * celestial, so celestial = transpose(rc2t) * terrestrial
    return [sum(rc2t[k][i] * xyz[k] for k in range(3)) / au_m for i in range(3)]


def ra_dec(v):
    ra = math.degrees(math.atan2(v[1], v[0])) % 360
    dec = math.degrees(math.atan2(v[2], math.hypot(v[0], v[1])))
    return [round(ra, 7), round(dec, 7)]


def main():
    for name, digest in EPHE_FILES.items():
        if hashlib.sha256(open(os.path.join(EPHE, name), "rb").read()).hexdigest() != digest:
            sys.exit(f"{name}: checksum mismatch")
    SWE.swe_set_ephe_path(EPHE.encode())
    cases = []
    for label, year, month, day, calendar in DATES:
        jd = julian_day(year, month, day, calendar) + 0.5
        dt = delta_t(year, jd, calendar)
        tt = jd + dt / 86400
        here = observer_gcrs(tt, jd)
        case = {"label": label + " 12:00 UT", "jd": jd, "deltaT": round(dt, 3)}
        for name, ephemeris in [("de431", SEFLG_SWIEPH), ("moshier", SEFLG_MOSEPH)]:
            moon = moon_geocentric(tt, ephemeris)
            case[name] = ra_dec([moon[i] - here[i] for i in range(3)])
        cases.append(case)
    document = {
        "about": "The Moon seen from 0 N 0 E at sea level: topocentric, geometric, J2000 equator; right "
                 "ascension and declination in degrees. TT = UT + deltaT (Espenak & Meeus 2006). de431: Swiss "
                 "Ephemeris files compressed from JPL DE431; moshier: the Swiss Ephemeris' analytical lunar "
                 "theory. Written by tools/data/make_moon_far_dates.py.",
        "observer": OBSERVER,
        "cases": cases,
    }
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    print(f"wrote {len(cases)} cases to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
