#!/usr/bin/env python3
"""Generates resources/planetaryEventCoefficients.json: for Mercury to Neptune, the constants of the
series that give the instants of greatest elongations, conjunctions and oppositions.

Source: tools/data/sources/meeus/planetaryEvents.json, the numbers of J. Meeus, Astronomical
Algorithms (2nd ed., 1998), chapter 36, tables 36.A-36.D (see that folder's README for how they were
collected and checked).

Layout of each event set: A, B (days), M0, M1 (degrees) from the table of mean events; "periodic"
holds the correction terms as polynomials in T with ascending coefficients: "secular" (the constant
term), "sinkM"/"coskM" (entry k-1 multiplies sin/cos kM), and for the planets with auxiliary angles,
"abc" (each angle as a polynomial in T, radians) with "sinabc"/"cosabc" (the amplitude of the sine
and cosine of each angle; an empty list where a term is absent).
"""
import hashlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sources", "meeus", "planetaryEvents.json")
SOURCE_SHA256 = "996ebcd61babd2447a44fa520d0d53e0392555005eea2b97eb8331489c97b1ad"
OUTPUT = os.path.join(HERE, "..", "..", "resources", "planetaryEventCoefficients.json")

INNER = {
    "inferiorConjunction": "inferiorConjunction",
    "superiorConjunction": "superiorConjunction",
    "greatestEasternElongation": "greatestElongationEast",
    "greatestWesternElongation": "greatestElongationWest",
}
OUTER = {"opposition": "opposition", "conjunction": "conjunction"}


def add_poly(a, b):
    out = [0.0] * max(len(a), len(b))
    for i, c in enumerate(a):
        out[i] += c
    for i, c in enumerate(b):
        out[i] += c
    return out


def event_set(planet, event, aux_angles):
    mean = planet["meanEvents"][event["meanFrom"]]
    secular = []
    sin_km, cos_km = {}, {}
    abc_keys = []
    sin_abc, cos_abc = {}, {}
    for term in event["correction_days"]:
        coeffs = [float(c) for c in term["coeffsT"]]
        fn = term["function"]
        if fn == "const":
            secular = add_poly(secular, coeffs)
            continue
        angle, mult = term["angle"], int(term["multiple"])
        if angle == "M":
            target = sin_km if fn == "sin" else cos_km
            target[mult] = add_poly(target.get(mult, []), coeffs)
        else:
            key = (angle, mult)
            if key not in abc_keys:
                abc_keys.append(key)
            target = sin_abc if fn == "sin" else cos_abc
            target[key] = add_poly(target.get(key, []), coeffs)

    def dense(d):
        n = max(d) if d else 0
        return [d.get(k, []) for k in range(1, n + 1)]

    periodic = {"secular": secular, "sinkM": dense(sin_km), "coskM": dense(cos_km)}
    if abc_keys:
        deg = math.pi / 180
        periodic["abc"] = [[aux_angles[a][0] * m * deg, aux_angles[a][1] * m * deg] for a, m in abc_keys]
        periodic["sinabc"] = [sin_abc.get(k, []) for k in abc_keys]
        periodic["cosabc"] = [cos_abc.get(k, []) for k in abc_keys]
    return {"A": mean["A"], "B": mean["B"], "M0": mean["M0"], "M1": mean["M1"], "periodic": periodic}


def main():
    raw = open(SOURCE, "rb").read()
    if hashlib.sha256(raw).hexdigest() != SOURCE_SHA256:
        sys.exit("planetaryEvents.json checksum mismatch")
    src = json.loads(raw)
    aux = src["auxiliaryAngles"]
    out = {}
    for name, planet in src["planets"].items():
        kinds = INNER if name in ("Mercury", "Venus") else OUTER
        out[name.lower()] = {key: event_set(planet, planet["events"][ev], aux) for key, ev in kinds.items()}
    with open(OUTPUT, "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")
    print(f"wrote {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
