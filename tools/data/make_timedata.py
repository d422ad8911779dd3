#!/usr/bin/env python3
"""Generates resources/timeData.plist, the Delta-T table (TT - UT in seconds).

Source: tools/data/sources/deltat/deltat.json (yearly values at 1 January, 1620-2100; see its README:
the Astronomical Almanac table, IERS and USNO observations, IERS predictions and the Espenak & Meeus
2006 polynomials).

The table is resampled to one entry per mean month (30.4375 days) from 1620-01-01 0h UT to 2100, each
entry holding the linearly interpolated value at the middle of its month, since the program treats
Delta-T as a step function of the date. Two known steps in the source are removed:
  * the IERS predictions (2027-2031) start about 1.5 s above the last observation (2026): they are
    shifted down so that they continue the observed value;
  * the Espenak & Meeus polynomial (2032 on) starts about 7 s above the last prediction: its offset is
    removed at 2032 and the correction fades linearly to zero at 2100.
"""
import hashlib
import json
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sources", "deltat", "deltat.json")
SOURCE_SHA256 = "9419d09c43e059cc9deae200150350109537173ec71e7ee509c81167989e296e"
OUTPUT = os.path.join(HERE, "..", "..", "resources", "timeData.plist")

START_JD = 2312752.5  # 1620-01-01 00:00 UT (Gregorian)
INTERVAL = 365.25 / 12.0
END_YEAR = 2100


def julian_day(year, month, day):
    if month <= 2:
        year -= 1
        month += 12
    a = year // 100
    b = 2 - a + a // 4
    return int(365.25 * (year + 4716)) + int(30.6001 * (month + 1)) + day + b - 1524.5


def main():
    raw = open(SOURCE, "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCE_SHA256:
        sys.exit(f"deltat.json checksum mismatch: {digest}")
    rows = json.loads(raw)["table"]
    years = {int(r[0]): float(r[1]) for r in rows}
    sources = {int(r[0]): r[2] for r in rows}

    last_observed = max(y for y, s in sources.items() if s.endswith("observed"))
    predicted = sorted(y for y, s in sources.items() if s == "IERS-predicted")
    polynomial = sorted(y for y, s in sources.items() if s.startswith("EspenakMeeus"))

    # Continue the observations into the predictions.
    p0, p1 = predicted[0], predicted[1]
    extrapolated = years[p0] - (years[p1] - years[p0])
    shift = years[last_observed] - extrapolated
    for y in predicted:
        years[y] += shift

    # Continue the predictions into the polynomial, fading the correction out by the end.
    q0 = polynomial[0]
    last_pred = predicted[-1]
    slope = years[last_pred] - years[predicted[-2]]
    offset = (years[last_pred] + slope) - years[q0]
    q_end = polynomial[-1]
    for y in polynomial:
        years[y] += offset * (q_end - y) / (q_end - q0)

    first_year, last_year = min(years), max(years)

    def value_at(decimal_year):
        if decimal_year <= first_year:
            return years[first_year]
        if decimal_year >= last_year:
            return years[last_year]
        y0 = int(decimal_year)
        f = decimal_year - y0
        return years[y0] * (1 - f) + years[y0 + 1] * f

    def decimal_year(jd):
        y = 1620 + int((jd - START_JD) / 365.25)
        while julian_day(y + 1, 1, 1) <= jd:
            y += 1
        while julian_day(y, 1, 1) > jd:
            y -= 1
        j0, j1 = julian_day(y, 1, 1), julian_day(y + 1, 1, 1)
        return y + (jd - j0) / (j1 - j0)

    end_jd = julian_day(END_YEAR + 1, 1, 1)
    values = []
    i = 0
    while START_JD + i * INTERVAL < end_jd:
        mid = START_JD + (i + 0.5) * INTERVAL
        values.append(round(value_at(decimal_year(mid)), 4))
        i += 1

    plist = {"startDate": START_JD, "interval": INTERVAL, "deltaT": values}
    with open(OUTPUT, "wb") as f:
        plistlib.dump(plist, f, fmt=plistlib.FMT_XML)
    print(f"wrote {len(values)} entries to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
