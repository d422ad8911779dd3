#!/usr/bin/env python3
"""Generates resources/timeData.plist, the Delta-T table (TT - UT in seconds), for every date the sky is
drawn: 3000 BC January 1 (astronomical year -2999, proleptic Julian calendar, JD 625673.5) to the end of
AD 3000.

Source: tools/data/sources/deltat/deltat.json (see its README), which holds
  * yearly values at 1 January, 1620-2100: the Astronomical Almanac table (1620-1972), IERS and USNO
    observations (1973-2026), IERS predictions (2027-2031) and, sampled yearly, the Espenak & Meeus
    polynomials (2032-2100);
  * the polynomial expressions of F. Espenak and J. Meeus (2006), "Five Millennium Canon of Solar
    Eclipses: -1999 to +3000" (NASA/TP-2006-214141), as given on the NASA eclipse web site ("Polynomial
    expressions for Delta T"): before -500 the long-term parabola -20 + 32 u^2, u = (y - 1820) / 100 (after
    Morrison & Stephenson 2004), polynomials fitted to Morrison & Stephenson's table for -500..500 and
    500..1600, and so on to the same parabola after 2150.

The yearly values are used where they exist (1620-2100); the polynomials before 1620 and after 2100. The
polynomials take the decimal year y of the calendar in use (Julian before 1582 October 15, Gregorian
from then), as the canon's dates do.

Joins. Wherever two pieces meet they are made to meet without a step: the piece farther from the
tabulated years is shifted onto the nearer one at the join, and the shift fades linearly to nothing over
FADE_YEARS beyond it. That removes the 28.6 s between the Almanac table (124 s in 1620) and the 1600-1700
polynomial (95.4 s), and the fractions of a second between neighbouring polynomials at -500, 500 and 1600
(at 2100 and 2150 the pieces already meet). Inside the tabulated years two known steps are removed:
  * the IERS predictions (2027-2031) start about 1.5 s above the last observation (2026): they are
    shifted down so that they continue the observed value;
  * the Espenak & Meeus polynomial (2032 on) starts about 7 s above the last prediction: its offset is
    removed at 2032 and the correction fades linearly to zero at 2100.

Sampling. The program reads Delta-T as a step function: one value per INTERVAL days from START_JD, no
interpolation. Each entry holds the value at the middle of its interval, so the step error is at most half
the change over one interval. One mean month (30.4375 days) keeps it at 1.3 s at 3000 BC, where the
parabola grows by 31 s a year (0.7" of the Moon's motion), under 0.75 s from 1000 BC on, 0.4 s from AD 1,
0.2 s from 1620 to 2100 (0.1 s after 1700) and 0.3 s up to AD 3000; a year would allow 15 s at 3000 BC and
0.75 s in the 1910s. The table has 72,000 entries, written as a binary property list (1.2 MB; 1.8 MB as
XML). The script prints these bounds, measured on the table it writes.
"""
import hashlib
import json
import os
import plistlib
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sources", "deltat", "deltat.json")
SOURCE_SHA256 = "9419d09c43e059cc9deae200150350109537173ec71e7ee509c81167989e296e"
OUTPUT = os.path.join(HERE, "..", "..", "resources", "timeData.plist")

START_JD = 625673.5  # -2999-01-01 00:00 UT, proleptic Julian calendar
END_JD = 2817152.5  # 3001-01-01 00:00 UT, Gregorian calendar: the end of AD 3000
INTERVAL = 365.25 / 12.0
FADE_YEARS = 100.0
GREGORIAN_START_JD = 2299160.5  # 1582-10-15


def julian_day(year, month, day, gregorian):
    """JD at 0h UT of a date (astronomical year numbering) in the Julian or the Gregorian calendar."""
    if month <= 2:
        year -= 1
        month += 12
    b = 0
    if gregorian:
        a = year // 100
        b = 2 - a + a // 4
    return (365.25 * (year + 4716)) // 1 + (30.6001 * (month + 1)) // 1 + day + b - 1524.5


def new_year(year):
    """JD of 1 January of a year in the calendar in use at that date."""
    jd = julian_day(year, 1, 1, True)
    return jd if jd >= GREGORIAN_START_JD else julian_day(year, 1, 1, False)


def decimal_year(jd):
    y = int((jd - 1721423.5) // 365.25) + 1  # about right; corrected below
    while new_year(y + 1) <= jd:
        y += 1
    while new_year(y) > jd:
        y -= 1
    j0, j1 = new_year(y), new_year(y + 1)
    return y + (jd - j0) / (j1 - j0)


class Polynomials:
    """The Espenak & Meeus expressions as the source file gives them."""

    def __init__(self, segments):
        self.segments = []
        for s in segments:
            variable = s["variable"]
            m = re.fullmatch(r"u = \(y - (\d+)\)/100", variable)
            if m:
                origin, scale = float(m.group(1)), 100.0
            elif variable == "u = y/100":
                origin, scale = 0.0, 100.0
            else:
                m = re.fullmatch(r"t = y - (\d+)", variable)
                if not m:
                    sys.exit(f"unknown variable {variable!r}")
                origin, scale = float(m.group(1)), 1.0
            terms = [(t["power"], t["coefficient"] if "coefficient" in t else t["numerator"] / t["denominator"])
                     for t in s["terms"]]
            extra = s.get("extra")
            if extra and extra["expression"] != "+ k*(2150 - y)":
                sys.exit(f"unknown extra term {extra['expression']!r}")
            k = extra["k"] if extra else 0.0
            self.segments.append((s["from"], s["to"], origin, scale, terms, k))
        # Boundaries between consecutive segments.
        self.joins = [s[1] for s in self.segments[:-1]]

    def segment(self, y):
        for seg in self.segments:
            lo, hi = seg[0], seg[1]
            if (lo is None or y >= lo) and (hi is None or y < hi):
                return seg
        sys.exit(f"no polynomial for year {y}")

    @staticmethod
    def evaluate(seg, y):
        _, _, origin, scale, terms, k = seg
        x = (y - origin) / scale
        return sum(c * x**p for p, c in terms) + k * (2150 - y)

    def __call__(self, y):
        return self.evaluate(self.segment(y), y)

    def below(self, join):
        """The value at a join of the segment that ends there."""
        return self.evaluate(next(s for s in self.segments if s[1] == join), join)

    def above(self, join):
        return self.evaluate(next(s for s in self.segments if s[0] == join), join)


def tabulated_years(document):
    rows = document["table"]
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
    return years


def main():
    raw = open(SOURCE, "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCE_SHA256:
        sys.exit(f"deltat.json checksum mismatch: {digest}")
    document = json.loads(raw)
    years = tabulated_years(document)
    model = Polynomials(document["espenakMeeus2006"]["segments"])
    first_year, last_year = min(years), max(years)

    def tabulated(y):
        y0 = min(int(y), last_year - 1)
        f = y - y0
        return years[y0] * (1 - f) + years[y0 + 1] * f

    def fade(distance):
        return max(0.0, 1.0 - distance / FADE_YEARS)

    # Shifts at the joins, outward from the table: each makes the farther piece meet the nearer one.
    earlier = [(first_year, years[first_year] - model(first_year))]
    earlier += [(j, model.above(j) - model.below(j)) for j in sorted(model.joins, reverse=True) if j < first_year]
    later = [(last_year, years[last_year] - model(last_year))]
    later += [(j, model.below(j) - model.above(j)) for j in sorted(model.joins) if j > last_year]

    def value_at(y):
        if first_year <= y <= last_year:
            return tabulated(y)
        if y < first_year:
            return model(y) + sum(s * fade(j - y) for j, s in earlier if j > y)
        return model(y) + sum(s * fade(y - j) for j, s in later if j < y)

    values = []
    i = 0
    while START_JD + i * INTERVAL < END_JD:
        values.append(round(value_at(decimal_year(START_JD + (i + 0.5) * INTERVAL)), 4))
        i += 1

    # No step is left at a join.
    for join, _ in earlier + later:
        step = value_at(join + 1e-7) - value_at(join - 1e-7)
        if abs(step) > 1e-3:
            sys.exit(f"a step of {step} s is left at {join}")

    # Step error of the lookup: the largest change within half an interval, by period.
    def worst(lo, hi):
        jd, end, largest = max(START_JD, new_year(lo)), min(END_JD, new_year(hi)), 0.0
        while jd < end:
            i = int((jd - START_JD) // INTERVAL)
            largest = max(largest, abs(value_at(decimal_year(jd)) - values[i]))
            jd += INTERVAL / 7
        return largest

    for lo, hi in [(-2999, -2000), (-2000, -1000), (-1000, 0), (0, 1620), (1620, 1700), (1700, 2100), (2100, 3001)]:
        print(f"step error {lo}..{hi}: at most {worst(lo, hi):.2f} s")

    plist = {"startDate": START_JD, "interval": INTERVAL, "deltaT": values}
    with open(OUTPUT, "wb") as f:
        plistlib.dump(plist, f, fmt=plistlib.FMT_BINARY)
    print(f"wrote {len(values)} entries ({os.path.getsize(OUTPUT)} bytes) to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
