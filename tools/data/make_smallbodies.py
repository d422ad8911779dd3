#!/usr/bin/env python3
"""Generates resources/comets.json and resources/asteroids.json, the built-in comet and asteroid files
(moving-object files: {"version": 3, "objects": [records]}).

Source: the NASA/JPL Small-Body Database (SBDB) query dumps carried by Debian's kstars-data package
(version 5:3.6.2-2): /usr/share/kstars/comets.dat and /usr/share/kstars/asteroids.dat. The orbital
elements and magnitudes are JPL's; this script only reshapes them.

Comets: every comet with a total absolute magnitude M1. Orbit: Keplerian about the Sun from perihelion
time tp, perihelion distance q, e, i, argument of perihelion w and node om (J2000 ecliptic). Brightness:
the comet law m = M1 + 5 log10(delta) + k1 log10(r); the dump has no K1, so the conventional k1 = 10
(activity index n = 4) is used. uniqueId "c" + the designation ("c1P", "cC/2020 F3").

Asteroids: numbered asteroids with H <= 7 (the bright ones). Orbit: Keplerian from a, e, i, w, om and
the mean anomaly ma at the epoch: q = a(1 - e), tp = epoch - ma / n with n = 0.9856076686 / a^1.5
degrees per day (ma taken in (-180, 180]). Brightness: the H, G system with JPL's G, or the standard
G = 0.15 when JPL gives none. Radii from JPL's diameter when known. uniqueId "a" + the number. The
IAU dwarf planets among them are classified "Dwarf planet". Pluto (134340) is left out: it is the
ninth body of the planet file (resources/planets.json, make_solar_system.py), on the planetary theory.

Usage: make_smallbodies.py [kstars data folder]
"""
import hashlib
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
SOURCES = {
    "comets.dat": "e856704306967d9c8f8dcaed7cbf4039f8209f3d07bc15a263fd4217cd937e4c",
    "asteroids.dat": "e1aea5ca3e947ca03d57c58f3203fd7166ac26f72c8fbdc1405406f3a07e7bbd",
}
GAUSS_K2 = 0.0002959122082855911  # AU^3 / day^2 (Gaussian gravitational constant squared)
MEAN_MOTION_1AU = 0.9856076686    # degrees per day at a = 1 AU
MAX_ASTEROID_H = 7.0
COMET_K1 = 10.0
DEFAULT_G = 0.15
DWARF_PLANETS = {1, 136108, 136199, 136472}  # Ceres, Haumea, Eris, Makemake
PLANET_FILE_NUMBERS = {134340}  # Pluto


def load(folder, name):
    raw = open(os.path.join(folder, name), "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCES[name]:
        sys.exit(f"{name}: checksum mismatch {digest}")
    data = json.loads(raw)
    index = {f: i for i, f in enumerate(data["fields"])}
    return [{f: row[i] for f, i in index.items()} for row in data["data"]]


def num(v):
    return None if v is None or v == "" else float(v)


def comet_names(full):
    m = re.match(r"^(\d+[PDI](?:-[A-Z]+)?)/(.*)$", full)
    if m:
        # A fragment is written after the name ("73P/Schwassmann-Wachmann-B"): its designation is
        # "73P-B", so that every fragment keeps an identifier of its own.
        fragment = re.search(r"-([A-Z]{1,2}\d?)$", m.group(2))
        if fragment and "-" not in m.group(1):
            return f"{m.group(1)}-{fragment.group(1)}", full
        return m.group(1), full
    m = re.match(r"^([PCDXIA]/-?\d+ [A-Z0-9-]+)(?: \((.*)\))?$", full)
    if m:
        return m.group(1), full
    return full, full


def comet_record(row):
    full = row["full_name"].strip()
    systematic, common = comet_names(full)
    return {
        "keywords": ["comet"],
        "names": {"common": {"default": common}, "uniqueId": "c" + systematic, "systematic": systematic},
        "data": {},
        "orbit": {
            "className": "OrbitKepler",
            "periapsisEpoch": float(row["tp"]),
            "periapsisDistance": float(row["q"]),
            "k": GAUSS_K2,
            "eccentricity": float(row["e"]),
            "inclination": float(row["i"]),
            "argumentOfPerihelion": float(row["w"]),
            "longitudeOfAscendingNode": float(row["om"]),
        },
        "brightness": {"model": "comet", "M1": float(row["M1"]), "k1": COMET_K1},
        "wikilinks": {},
    }


def asteroid_record(row):
    m = re.match(r"^\s*(\d+)\s+(.*?)\s*(?:\((.*)\))?\s*$", row["full_name"])
    number, name = int(m.group(1)), m.group(2)
    a, e = float(row["a"]), float(row["e"])
    ma = float(row["ma"])
    if ma > 180:
        ma -= 360
    epoch = float(row["epoch_mjd"]) + 2400000.5
    tp = epoch - ma / (MEAN_MOTION_1AU / a ** 1.5)
    data = {"number": number}
    if num(row["diameter"]):
        r = num(row["diameter"]) / 2
        data["radii"] = [r, r, r]
    g = num(row["G"])
    record = {
        "keywords": ["minorPlanet"],
        "names": {"common": {"default": name or str(number)}, "uniqueId": f"a{number}",
                  "systematic": (m.group(3) or "")},
    }
    if number in DWARF_PLANETS:
        record["classification"] = "Dwarf planet"
    return record | {
        "data": data,
        "orbit": {
            "className": "OrbitKepler",
            "periapsisEpoch": round(tp, 6),
            "periapsisDistance": a * (1 - e),
            "k": GAUSS_K2,
            "eccentricity": e,
            "inclination": float(row["i"]),
            "argumentOfPerihelion": float(row["w"]),
            "longitudeOfAscendingNode": float(row["om"]),
        },
        "brightness": {"model": "asteroid", "H0": float(row["H"]), "Ga": g if g is not None else DEFAULT_G},
        "wikilinks": {},
    }


def write(name, records):
    path = os.path.join(RESOURCES, name)
    with open(path, "w") as f:
        json.dump({"version": 3, "objects": records}, f, separators=(",", ":"), sort_keys=False)
        f.write("\n")
    print(f"{name}: {len(records)} objects")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/kstars"
    comets = [comet_record(r) for r in load(folder, "comets.dat") if num(r["M1"]) is not None]
    asteroids = []
    for r in load(folder, "asteroids.dat"):
        h = num(r["H"])
        if h is None or h > MAX_ASTEROID_H or not re.match(r"^\s*\d+\s", r["full_name"]):
            continue
        if not math.isfinite(float(r["a"])) or float(r["e"]) >= 1:
            continue
        record = asteroid_record(r)
        if record["data"]["number"] not in PLANET_FILE_NUMBERS:
            asteroids.append(record)
    asteroids.sort(key=lambda rec: rec["data"]["number"])
    write("comets.json", comets)
    write("asteroids.json", asteroids)


if __name__ == "__main__":
    main()
