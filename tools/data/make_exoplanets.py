#!/usr/bin/env python3
"""Generates resources/exoplanets.db, the built-in exoplanet database (table "exoplanets").

Source: the Open Exoplanet Catalogue snapshot (systems.xml.gz, 1809 planets) shipped with Debian's
python3-astroquery package (version 0.4.6+dfsg-4) as test data:
/usr/lib/python3/dist-packages/astroquery/open_exoplanet_catalogue/tests/data/systems.xml.gz
The catalogue is by Hanno Rein and contributors, under the MIT licence.

One row per planet on the list "Confirmed planets" whose system has a right ascension and declination:
- position_x/y/z: the host system in light-years, Sun at the origin, J2000 equatorial axes
  (x towards RA 0h, z towards the north pole), from the system's distance in parsecs; a system without
  a distance is placed 1000 light-years away in its direction with distanceKnown 0;
- mass_m_J, radius_r_J, orbitalPeriod_d, semiMajorAxis_au, eccentricity, inclination_deg, temperature:
  as the catalogue gives them (NULL when it does not);
- detectionType: the discovery method in words; name: the planet's first name; discoveryDate: the
  discovery year; perihelionTime_JD, msini_m_J, the two links and properName: NULL (the catalogue does
  not carry them).

Usage: make_exoplanets.py [path of systems.xml.gz]
"""
import gzip
import hashlib
import math
import os
import sqlite3
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "..", "resources", "exoplanets.db")
DEFAULT_SOURCE = "/usr/lib/python3/dist-packages/astroquery/open_exoplanet_catalogue/tests/data/systems.xml.gz"
SOURCE_SHA256 = "d9d679c50fb373a70b171a4a986941e215fcaad3ee9315c81d6d491a649053fd"
LY_PER_PARSEC = 3.2615637771674337
UNKNOWN_DISTANCE_LY = 1000.0
METHODS = {"RV": "Radial Velocity", "transit": "Transit", "imaging": "Imaging",
           "microlensing": "Microlensing", "timing": "Timing"}

SCHEMA = """
create table exoplanets (
    position_x real not null, position_y real not null, position_z real not null,
    distanceKnown integer, mass_m_J real, radius_r_J real, orbitalPeriod_d real, semiMajorAxis_au real,
    eccentricity real, inclination_deg real, detectionType text, perihelionTime_JD real, name text,
    discoveryDate text, exoplanetEncyclopediaLink text, exoplanetDataExplorerLink text, msini_m_J real,
    temperature real, properName text)
"""


def number(element, tag):
    text = element.findtext(tag)
    if text is None or not text.strip():
        return None
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def inclination(planet):
    """The orbit's inclination in degrees, or None where the source gives a value no orbit can have
    (an inclination lies in 0...180 degrees; Fomalhaut b is listed with 305)."""
    value = number(planet, "inclination")
    if value is not None and not 0 <= value <= 180:
        return None
    return value


def sexagesimal(text):
    parts = text.split()
    sign = -1 if parts[0].startswith("-") else 1
    d, m, s = (abs(float(parts[0])), float(parts[1]) if len(parts) > 1 else 0, float(parts[2]) if len(parts) > 2 else 0)
    return sign * (d + m / 60 + s / 3600)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    raw = open(source, "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCE_SHA256:
        sys.exit(f"systems.xml.gz: checksum mismatch {digest}")
    root = ET.fromstring(gzip.decompress(raw))

    rows = []
    for system in root.iter("system"):
        ra_text, dec_text = system.findtext("rightascension"), system.findtext("declination")
        if not ra_text or not dec_text:
            continue
        ra = math.radians(sexagesimal(ra_text) * 15)
        dec = math.radians(sexagesimal(dec_text))
        parsecs = number(system, "distance")
        known = parsecs is not None and parsecs > 0
        r = parsecs * LY_PER_PARSEC if known else UNKNOWN_DISTANCE_LY
        x, y, z = r * math.cos(dec) * math.cos(ra), r * math.cos(dec) * math.sin(ra), r * math.sin(dec)
        for planet in system.iter("planet"):
            if planet.findtext("list") != "Confirmed planets":
                continue
            method = planet.findtext("discoverymethod")
            rows.append((
                round(x, 6), round(y, 6), round(z, 6), 1 if known else 0,
                number(planet, "mass"), number(planet, "radius"), number(planet, "period"),
                number(planet, "semimajoraxis"), number(planet, "eccentricity"), inclination(planet),
                METHODS.get(method, method), None, planet.findtext("name"), planet.findtext("discoveryyear"),
                None, None, None, number(planet, "temperature"), None))

    if os.path.exists(OUTPUT):
        os.remove(OUTPUT)
    db = sqlite3.connect(OUTPUT)
    db.execute(SCHEMA)
    db.executemany("insert into exoplanets values (" + ",".join("?" * 19) + ")", rows)
    db.commit()
    db.execute("vacuum")
    db.close()
    print(f"exoplanets.db: {len(rows)} planets")


if __name__ == "__main__":
    main()
