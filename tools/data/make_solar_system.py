#!/usr/bin/env python3
"""Generates resources/planets.json and resources/moons.json, the built-in solar-system files
(moving-object files: {"version": 3, "objects": [records]}).

Sources (copied into tools/data/sources/solar-system/, pinned below):
- rotation.json: IAU rotation elements from the NAIF constants kernel pck00011.tpc.
- planets.json: JPL SSD planetary physical data and the Mallama & Hilton (2018) magnitude laws.
- satellites.json: JPL SSD mean orbital elements and physical data of the planetary moons.
- Debian stellarium-data 0.22.2-1, /usr/share/stellarium/data/ssystem_major.ini: only the absolute
  magnitudes V(1,0) of the moons (the JPL copy lacks them).

planets.json: Mercury to Neptune and Pluto ("p1".."p9", in that order, so the Earth is the third), each
on the built-in planetary theory (OrbitDE404 with the body's index). Rotation: the IAU pole and prime
meridian (RotatorSpice, every angle in radians, rates per day or per century of 36524.219 days as the
rotation model counts them); the Earth turns with the mean sidereal time (RotatorDE404, which computes
the IAU 2006 sidereal time itself): its record holds the uniform part near J2000, 280.46061837 deg at
J2000.0 UT and 360.98564736629 deg per day, whose period is the sidereal day shown. Brightness: the Mallama & Hilton polynomials in
the phase angle (the last branch of each planet is extended to 180 degrees), Saturn and Uranus with
their own laws, Jupiter's log-polynomial beyond 12 degrees fitted by a polynomial.

Every body with a picture or a plain colour in body_models.py gets a "metalModel" record (a spheroid,
grouped with its atmosphere and rings where it has them).

moons.json: the Moon first ("m301", on the built-in lunar theory about the Earth, its mean Kepler
elements kept as data.meanOrbit), then the moons with JPL mean elements ("m" + NAIF number): the
elements on each moon's Laplace plane are rotated to the J2000 ecliptic and written as a Kepler orbit
about the parent planet, with the gravitational parameter chosen so that the orbit keeps JPL's mean
motion. Moons without elements in the sources (Miranda, Ariel, Umbriel, Titania, Oberon, Charon) are
left out.

Usage: make_solar_system.py [stellarium data folder]
"""
import hashlib
import json
import math
import os
import sys

from body_models import metal_model

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
SOURCE_DIR = os.path.join(HERE, "sources", "solar-system")
SOURCES = {
    "planets.json": "acb4cb14ab8414156838f80050426c92f5aba74b5e822f56f247aabb89a58641",
    "satellites.json": "1fb9f60724a15a622b55772643babbb2c060103f216057bc427859f8b50d462d",
    "rotation.json": "fc8970961eddba31b15c2749bb083a4f5ae3019151e1b706a6d16aa977f5f3e9",
}
STELLARIUM_INI = ("ssystem_major.ini", "f8732393c28bcf0686d6a6b07f0e1568b2f5b63a56492b911a304311373eb056")

AU_KM = 149597870.7
DEG = math.pi / 180
OBLIQUITY = 0.409092804222135          # J2000 mean obliquity, radians (the scene's own value)
CENTURY_SCALE = 36524.219 / 36525.0    # kernel rates per Julian century -> per 36524.219 days
G_KM3_KG_S2 = 6.6743e-20               # CODATA 2018 gravitational constant, km^3 kg^-1 s^-2

# Built-in theory: index and orbital period (days) of each planet.
PLANETS = [
    # name, id, theory index, period, symbol, classification, wikipedia title
    ("Mercury", "p1", 1, 87.9691, "\u263F", "Terrestrial planet", "Mercury (planet)"),
    ("Venus", "p2", 2, 224.701, "\u2640", "Terrestrial planet", "Venus"),
    ("Earth", "p3", 3, 365.256363004, "\u2295", "Terrestrial planet", "Earth"),
    ("Mars", "p4", 4, 686.971, "\u2642", "Terrestrial planet", "Mars"),
    ("Jupiter", "p5", 5, 4332.59, "\u2643", "Gas giant", "Jupiter"),
    ("Saturn", "p6", 6, 10759.22, "\u2644", "Gas giant", "Saturn"),
    ("Uranus", "p7", 7, 30688.5, "\u26E2", "Ice giant", "Uranus"),
    ("Neptune", "p8", 8, 60182.0, "\u2646", "Ice giant", "Neptune"),
    ("Pluto", "p9", 9, 90560.0, "\u2647", "Dwarf planet", "Pluto"),
]
PLANET_IDS = {p[0]: p[1] for p in PLANETS}
MOON_PERIOD = 27.321661
WIKI_MOONS = {
    "Moon": "Moon", "Phobos": "Phobos (moon)", "Deimos": "Deimos (moon)", "Io": "Io (moon)",
    "Europa": "Europa (moon)", "Ganymede": "Ganymede (moon)", "Callisto": "Callisto (moon)",
    "Amalthea": "Amalthea (moon)", "Thebe": "Thebe (moon)", "Mimas": "Mimas (moon)",
    "Enceladus": "Enceladus", "Tethys": "Tethys (moon)", "Dione": "Dione (moon)", "Rhea": "Rhea (moon)",
    "Titan": "Titan (moon)", "Hyperion": "Hyperion (moon)", "Iapetus": "Iapetus (moon)",
    "Phoebe": "Phoebe (moon)", "Triton": "Triton (moon)", "Nereid": "Nereid", "Proteus": "Proteus (moon)",
}


def load_source(name):
    raw = open(os.path.join(SOURCE_DIR, name), "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCES[name]:
        sys.exit(f"{name}: checksum mismatch {digest}")
    return json.loads(raw)


def load_stellarium_magnitudes(folder):
    raw = open(os.path.join(folder, STELLARIUM_INI[0]), "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != STELLARIUM_INI[1]:
        sys.exit(f"{STELLARIUM_INI[0]}: checksum mismatch {digest}")
    magnitudes, section = {}, None
    for line in raw.decode("utf-8").splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line[1:-1]
        elif section and line.startswith("absolute_magnitude="):
            magnitudes[section] = float(line.split("=", 1)[1])
    return magnitudes


# ---- small linear algebra on 3x3 lists ----

def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def rot_x(t):
    c, s = math.cos(t), math.sin(t)
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def rot_z(t):
    c, s = math.cos(t), math.sin(t)
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def r(x, digits=12):
    """Rounds to a number of significant digits, keeping the files short and stable."""
    return float(f"{x:.{digits}g}")


# ---- rotation ----

def spice_rotator(body, angle_sets):
    def poly(values, per_century):
        out = [values[0] * DEG, values[1] * DEG * (CENTURY_SCALE if per_century else 1.0)]
        return [r(v, 15) for v in out]

    rot = {
        "className": "RotatorSpice",
        "poleRA": poly(body["POLE_RA"], True),
        "poleDec": poly(body["POLE_DEC"], True),
        "polePM": poly(body["PM"], False),
    }
    variable = body.get("nutPrecAnglesVariable")
    if variable:
        rot["nutPrecRA"] = [r(a * DEG, 15) for a in body.get("NUT_PREC_RA", [])]
        rot["nutPrecDec"] = [r(a * DEG, 15) for a in body.get("NUT_PREC_DEC", [])]
        rot["nutPrecPM"] = [r(a * DEG, 15) for a in body.get("NUT_PREC_PM", [])]
        rot["nutPrecAngles"] = [[r(a[0] * DEG, 15), r(a[1] * DEG * CENTURY_SCALE, 15)]
                                for a in angle_sets[variable]["angles"]]
    return rot


def earth_rotator():
    rate = 360.98564736629  # degrees of mean sidereal time per day
    return {
        "className": "RotatorDE404",
        "rotationalPeriod": r(360.0 / rate, 15),
        "rotationZeroDate": r(2451545.0 - 280.46061837 / rate, 15),
    }


# ---- brightness ----

def fit_polynomial(f, lo, hi, degree):
    """Least-squares polynomial in x over [lo, hi] (normal equations, scaled x)."""
    xs = [lo + (hi - lo) * i / 400 for i in range(401)]
    scale = hi
    n = degree + 1
    ata = [[0.0] * n for _ in range(n)]
    atb = [0.0] * n
    for x in xs:
        u = x / scale
        row = [u ** k for k in range(n)]
        y = f(x)
        for i in range(n):
            atb[i] += row[i] * y
            for j in range(n):
                ata[i][j] += row[i] * row[j]
    # Gaussian elimination with partial pivoting
    for c in range(n):
        p = max(range(c, n), key=lambda i: abs(ata[i][c]))
        ata[c], ata[p] = ata[p], ata[c]
        atb[c], atb[p] = atb[p], atb[c]
        for i in range(c + 1, n):
            m = ata[i][c] / ata[c][c]
            for j in range(c, n):
                ata[i][j] -= m * ata[c][j]
            atb[i] -= m * atb[c]
    coef = [0.0] * n
    for i in reversed(range(n)):
        coef[i] = (atb[i] - sum(ata[i][j] * coef[j] for j in range(i + 1, n))) / ata[i][i]
    coef = [c / scale ** k for k, c in enumerate(coef)]
    worst = max(abs(f(x) - sum(c * x ** k for k, c in enumerate(coef))) for x in xs)
    return coef, worst


def planet_brightness(planet):
    name = planet["name"]
    if name == "Saturn":
        return {"model": "saturn"}
    if name == "Uranus":
        return {"model": "uranus"}
    if name == "Pluto":
        return {"model": "mallama", "polynomials": [{"max_alpha": 180.000000001, "coefficients": [planet["V10"]]}]}
    polys = []
    branches = planet["magnitude"]["branches"]
    limits = {"Venus": [163.7], "Mars": [50.0], "Jupiter": [12.0], "Neptune": [1.9]}.get(name, [])
    for i, b in enumerate(branches):
        max_alpha = limits[i] if i < len(limits) else 180.0
        if "logPolyCoefficients" in b:
            lp = b["logPolyCoefficients"]

            def law(alpha, lp=lp, v0=b["V0"]):
                x = alpha / 180.0
                return v0 - 2.5 * math.log10(sum(c * x ** k for k, c in enumerate(lp)))

            coef, worst = fit_polynomial(law, 12.0, 160.0, 6)
            if worst > 0.02:
                sys.exit(f"{name}: polynomial fit off by {worst}")
            polys.append({"max_alpha": max_alpha, "coefficients": [r(c) for c in coef]})
            continue
        v0 = b["V0"] if "V0" in b else b["V0ByYear"]["t > 2000"]
        polys.append({"max_alpha": max_alpha, "coefficients": [v0] + list(b.get("phaseCoefficients", []))})
    polys[-1]["max_alpha"] = 180.0 + 1e-9  # the phase angle can reach 180 degrees exactly
    return {"model": "mallama", "polynomials": polys}


# ---- orbits ----

def laplace_to_ecliptic(moon):
    """Orbit orientation (node, inclination, periapsis, radians) on the J2000 ecliptic."""
    i, node, peri = moon["inclinationDeg"] * DEG, moon["ascendingNodeDeg"] * DEG, moon["argPeriapsisDeg"] * DEG
    orbit = mat_mul(rot_z(node), mat_mul(rot_x(i), rot_z(peri)))
    if moon["referencePlane"] == "laplace":
        ra, dec = moon["laplacePole"]["raDeg"] * DEG, moon["laplacePole"]["decDeg"] * DEG
        # Laplace frame: x at the plane's ascending node on the equator, z at its pole.
        frame = mat_mul(rot_z(ra + math.pi / 2), rot_x(math.pi / 2 - dec))
        equatorial = mat_mul(frame, orbit)
        a = mat_mul(rot_x(-OBLIQUITY), equatorial)
    else:
        a = orbit
    inc = math.acos(max(-1.0, min(1.0, a[2][2])))
    node = math.atan2(a[0][2], -a[1][2]) % (2 * math.pi)
    peri = math.atan2(a[2][0], a[2][1]) % (2 * math.pi)
    return node, inc, peri


def moon_kepler(moon, parent_id):
    node, inc, peri = laplace_to_ecliptic(moon)
    a_au = moon["aKm"] / AU_KM
    e = moon["e"]
    n_deg = moon["meanMotionDegPerDay"]
    n = n_deg * DEG
    m0 = moon["meanAnomalyDeg"] % 360.0
    if m0 > 180.0:
        m0 -= 360.0
    tp = moon["epochJD_TT"] - m0 / n_deg
    return {
        "className": "OrbitKepler",
        "periapsisEpoch": r(tp, 15),
        "periapsisDistance": r(a_au * (1 - e), 15),
        "k": r(n * n * a_au ** 3, 15),
        "eccentricity": e,
        "inclination": r(inc / DEG, 12),
        "argumentOfPerihelion": r(peri / DEG, 12),
        "longitudeOfAscendingNode": r(node / DEG, 12),
        "parentId": parent_id,
        "orbitalPeriod": r(360.0 / n_deg, 12),
    }


# ---- records ----

def planet_record(entry, planet, rotation, angle_sets):
    name, uid, index, period, symbol, classification, wiki = entry
    data = {
        "radii": planet["pckRadiiKm"],
        "index": index,
        "mass_kg": planet["massKg"],
        "symbol": symbol,
    }
    record = {
        "keywords": ["minorPlanet"] if name == "Pluto" else ["planet"],
        "names": {"common": {"default": name}, "uniqueId": uid},
        "classification": classification,
        "data": data,
        "orbit": {"className": "OrbitDE404", "index": index, "orbitalPeriod": period},
        "brightness": planet_brightness(planet),
        "wikilinks": {"en": wiki},
    }
    record["rotator"] = earth_rotator() if name == "Earth" else spice_rotator(rotation[name], angle_sets)
    add_model(record, name, data["radii"])
    return record


def moon_record(moon, rotation, angle_sets, magnitudes):
    name = moon["name"]
    parent_id = PLANET_IDS[moon["parent"]]
    phys = moon["physical"]
    data = {"radii": phys["pckRadiiKm"], "index": moon["naifId"]}
    if phys.get("gmKm3s2"):
        data["mass_kg"] = r(phys["gmKm3s2"] / G_KM3_KG_S2, 6)
    record = {
        "keywords": ["moon", "luna"] if name == "Moon" else ["moon"],
        "names": {"common": {"default": name}, "uniqueId": f"m{moon['naifId']}"},
        "classification": "Moon",
        "data": data,
    }
    kepler = moon_kepler(moon, parent_id)
    if name == "Moon":
        data["symbol"] = "\u263E"
        data["meanOrbit"] = kepler
        record["orbit"] = {"className": "OrbitDE404", "index": 10, "orbitalPeriod": MOON_PERIOD,
                           "parentId": parent_id}
        record["brightness"] = {"model": "moon"}
    else:
        record["orbit"] = kepler
        record["brightness"] = {"model": "sphere", "H": magnitudes[name.lower()]}
    record["wikilinks"] = {"en": WIKI_MOONS[name]}
    if name in rotation and "POLE_RA" in rotation[name]:
        record["rotator"] = spice_rotator(rotation[name], angle_sets)
    add_model(record, name, data["radii"])
    return record


def add_model(record, name, radii):
    model = metal_model(name, radii)
    if model:
        record["metalModel"] = model


def write(name, records):
    path = os.path.join(RESOURCES, name)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"version": 3, "objects": records}, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(f"{name}: {len(records)} objects")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/stellarium/data"
    planets = {p["name"]: p for p in load_source("planets.json")["planets"]}
    moons = load_source("satellites.json")["satellites"]
    rot = load_source("rotation.json")
    rotation = {b["name"]: b for b in rot["bodies"]}
    angle_sets = rot["nutPrecAngles"]
    magnitudes = load_stellarium_magnitudes(folder)

    write("planets.json", [planet_record(s, planets[s[0]], rotation, angle_sets) for s in PLANETS])
    usable = [m for m in moons if m.get("epochJD_TT") is not None and m.get("aKm") is not None
              and (m["referencePlane"] == "ecliptic" or m.get("laplacePole"))]
    usable.sort(key=lambda m: m["naifId"])  # the Moon (301) first
    write("moons.json", [moon_record(m, rotation, angle_sets, magnitudes) for m in usable])


if __name__ == "__main__":
    main()
