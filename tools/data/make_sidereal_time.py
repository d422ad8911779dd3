#!/usr/bin/env python3
"""Writes tests/fixtures/solar-system/sidereal-time.json: how far the Earth has turned, and where fixed
directions stand in the sky, from 3000 BC to AD 3000, by ERFA with the program's own Delta-T.

- Delta-T: the program's table, resources/timeData.plist, read the way the program reads it (the entry of
  the interval that holds the UT date, clamped to the first and last), so that the reference and the
  program take the same TT for a UT date. Each case records the value it used.
- Greenwich mean sidereal time: eraGmst06 (IAU 2006: the Earth rotation angle of UT plus the precession in
  right ascension, a polynomial in TT), UT1 = UT, in radians in [0, 2 pi).
- Stars: directions fixed on the J2000 axes (the catalogue places of a few bright stars, without proper
  motion), carried to the mean equator and equinox of date by eraPmat06 at TT (no nutation, no
  aberration, no refraction), turned by eraGmst06 and the observer's longitude into an hour angle, and
  placed in the horizon of the observer's latitude by eraHd2ae. Azimuth from north through east,
  altitude, in degrees. Only cases below 70 degrees of altitude are kept, where the azimuth is well
  defined.
- Horizon events: the upper transit (hour angle 0) and the rise and set (geometric altitude 0) of one such
  direction in a day, found by bisection to 1e-9 day on the same functions.

ERFA (Debian liberfa1 2.0.0-1) is loaded through ctypes, so Python 3 needs no package of its own. The
package is needed only to write the fixture, never by the build or the tests:
  apt-get install liberfa1
  tools/data/make_sidereal_time.py
"""
import ctypes
import json
import math
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUTPUT = os.path.join(ROOT, "tests", "fixtures", "solar-system", "sidereal-time.json")
TIME_DATA = os.path.join(ROOT, "resources", "timeData.plist")
ERFA = ctypes.CDLL("liberfa.so.1")
D = ctypes.c_double
ERFA.eraGmst06.restype = D
ERFA.eraGmst06.argtypes = [D, D, D, D]

EARLIEST = 625673.5  # 3000 BC January 1, 0h UT (proleptic Julian calendar)
LATEST = 2816787.5  # AD 3000 January 1, 0h UT
GREGORIAN_START = 2299160.5  # 1582 October 15

STARS = [  # name, right ascension and declination on the J2000 axes, degrees
    ("Sirius", 101.2871553, -16.7161159),
    ("Vega", 279.2347348, 38.7836889),
    ("Polaris", 37.9545607, 89.2641094),
    ("Canopus", 95.9879578, -52.6956608),
    ("Betelgeuse", 88.7929390, 7.4070640),
    ("Spica", 201.2982474, -11.1613194),
]
PLACES = [  # name, latitude and longitude, degrees
    ("0 N 0 E", 0.0, 0.0),
    ("Rome", 41.9, 12.5),
    ("Sydney", -33.87, 151.21),
]
# (label, year, month, day, calendar): 12:00 UT on each.
DATES = [
    ("3000 BC January 1", -2999, 1, 1, "julian"),
    ("44 BC March 15", -43, 3, 15, "julian"),
    ("AD 2999 December 31", 2999, 12, 31, "gregorian"),
]
EVENT_STAR = "Sirius"
EVENT_PLACE = "0 N 0 E"
EVENT_DAY = ("3000 BC January 1", -2999, 1, 1, "julian")


def julian_day(year, month, day, calendar):
    """JD at 0h UT of a date (astronomical year numbering) in the Julian or the Gregorian calendar."""
    if month <= 2:
        year -= 1
        month += 12
    b = 0
    if calendar == "gregorian":
        a = year // 100
        b = 2 - a + a // 4
    return math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b - 1524.5


def load_delta_t():
    with open(TIME_DATA, "rb") as f:
        table = plistlib.load(f)
    start, interval, values = table["startDate"], table["interval"], table["deltaT"]

    def delta_t(jd):
        i = math.trunc((jd - start) / interval)
        return values[min(max(i, 0), len(values) - 1)]

    return delta_t


DELTA_T = load_delta_t()


def gmst(jd):
    return ERFA.eraGmst06(jd, 0.0, jd, DELTA_T(jd) / 86400)


def unit(ra_deg, dec_deg):
    ra, dec = math.radians(ra_deg), math.radians(dec_deg)
    return [math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec)]


def hour_angle_dec(jd, star, longitude):
    """Hour angle and declination (radians) of a J2000 direction on the mean equator of date."""
    rbp = ((D * 3) * 3)()
    ERFA.eraPmat06(D(jd), D(DELTA_T(jd) / 86400), rbp)
    v = unit(star[1], star[2])
    p = [sum(rbp[i][k] * v[k] for k in range(3)) for i in range(3)]
    ra = math.atan2(p[1], p[0])
    dec = math.atan2(p[2], math.hypot(p[0], p[1]))
    ha = math.remainder(gmst(jd) + math.radians(longitude) - ra, 2 * math.pi)
    return ha, dec


def horizon(jd, star, place):
    ha, dec = hour_angle_dec(jd, star, place[2])
    az, el = D(), D()
    ERFA.eraHd2ae(D(ha), D(dec), D(math.radians(place[1])), ctypes.byref(az), ctypes.byref(el))
    return math.degrees(az.value), math.degrees(el.value)


def bisect(f, a, b):
    fa = f(a)
    while b - a > 1e-9:
        m = (a + b) / 2
        fm = f(m)
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
    return (a + b) / 2


def upward_zero(f, start, end, steps=96):
    """The first time in [start, end] at which f goes from negative to non-negative."""
    h = (end - start) / steps
    for k in range(steps):
        a, b = start + k * h, start + (k + 1) * h
        if f(a) < 0 <= f(b):
            return bisect(f, a, b)
    raise SystemExit("no crossing found")


def sidereal_cases():
    cases = []
    # Every century from 3000 BC to AD 2900 and AD 2999, at a time of day that changes from case to case,
    # and both ends of the drawn dates at 0h.
    years = list(range(-2999, 3000, 100)) + [2999]
    for n, year in enumerate(years):
        calendar = "julian" if julian_day(year, 1, 1, "julian") < GREGORIAN_START else "gregorian"
        jd = julian_day(year, 1, 1, calendar) + round((n * 0.3819660113) % 1, 6)
        cases.append(jd)
    cases += [EARLIEST, LATEST]
    for _, year, month, day, calendar in DATES:
        cases.append(julian_day(year, month, day, calendar) + 0.5)
    return [{"jd": jd, "deltaT": DELTA_T(jd), "gmst": gmst(jd) % (2 * math.pi)} for jd in sorted(set(cases))]


def star_cases():
    cases = []
    for label, year, month, day, calendar in DATES:
        jd = julian_day(year, month, day, calendar) + 0.5
        for star in STARS:
            for place in PLACES:
                az, alt = horizon(jd, star, place)
                if abs(alt) >= 70:
                    continue
                cases.append({"label": f"{star[0]} from {place[0]}, {label} 12:00 UT", "jd": jd,
                              "ra": star[1], "dec": star[2], "lat": place[1], "lon": place[2],
                              "azimuth": round(az, 7), "altitude": round(alt, 7)})
    return cases


def events():
    star = next(s for s in STARS if s[0] == EVENT_STAR)
    place = next(p for p in PLACES if p[0] == EVENT_PLACE)
    label, year, month, day, calendar = EVENT_DAY
    start = julian_day(year, month, day, calendar)
    end = start + 1
    altitude = lambda t: horizon(t, star, place)[1]
    return {"label": f"{star[0]} from {place[0]}, {label}", "ra": star[1], "dec": star[2],
            "lat": place[1], "lon": place[2], "start": start, "end": end,
            "rise": round(upward_zero(altitude, start, end), 9),
            "transit": round(upward_zero(lambda t: hour_angle_dec(t, star, place[2])[0], start, end), 9),
            "set": round(upward_zero(lambda t: -altitude(t), start, end), 9)}


def main():
    document = {
        "about": "Greenwich mean sidereal time (eraGmst06, radians) at UT Julian dates with TT = UT + deltaT "
                 "(seconds, the program's resources/timeData.plist); fixed J2000 directions seen from places "
                 "on the Earth (eraPmat06 at TT, eraGmst06, eraHd2ae; azimuth from north through east and "
                 "altitude in degrees, no nutation, aberration or refraction); the rise, upper transit and "
                 "set (geometric altitude 0) of one of them in a day. Written by "
                 "tools/data/make_sidereal_time.py.",
        "siderealTime": sidereal_cases(),
        "stars": star_cases(),
        "events": events(),
    }
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    print(f"wrote {len(document['siderealTime'])} sidereal times and {len(document['stars'])} star places "
          f"to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
