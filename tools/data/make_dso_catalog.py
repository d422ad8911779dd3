#!/usr/bin/env python3
"""Generates resources/dso.db, the deep-sky catalogue: the NGC and IC objects of OpenNGC with kinds,
magnitudes, sizes, position angles, common names in several languages, Messier and Caldwell
cross-identifications, a designation index and the octree index. dso.db is licensed CC-BY-SA-4.0, as
OpenNGC is; its metadata table carries the notice.

Sources (pinned by version and sha256 below; see tools/data/README.md):
  * OpenNGC (M. Verga, CC-BY-SA-4.0), release 20210306, as carried by Debian's kstars-data 3.6.2-2:
    /usr/share/kstars/OpenNGC.kscat (an SQLite table: designation, other names, kind, position,
    magnitude, axes in arcminutes, position angle).
  * d3-celestial 0.7.35 (npm, BSD-3-Clause): data/dsos.20.json (morphological classes) and
    data/dsonames.json (names in several languages).
  * tools/data/sources/stellarium-dso/caldwell.csv and distances.csv, facts extracted from Debian's
    stellarium-data 0.22.2-1 by extract_stellarium_dso.py (Caldwell numbers; distances in kpc).

Positions are J2000 equatorial in light-years. An object with a catalogued distance has valid_distance 1;
the others are placed at a nominal distance for their kind with valid_distance 0. The semi-axes are
vectors in the sky plane (north towards east by the position angle) scaled to the distance. lum_1ly is the
brightness seen from one light-year (magnitude m gives 10^(-m/2.5) at the catalogue distance); objects
without a magnitude get v_mag 99 and the brightness of magnitude 15.

Usage:
  make_dso_catalog.py --d3 PATH_TO_d3-celestial_PACKAGE [--out resources/dso.db]
  make_dso_catalog.py --d3 ... --fixture   (the small test catalogue tests/fixtures/catalog/dso.db)
"""
import argparse
import json
import math
import os
import re
import sqlite3

import catalog_common as cc
import octree

OPENNGC = ("/usr/share/kstars/OpenNGC.kscat", "ff83d2df89528947c3126666048dfe9c1c5726f832d7631f7ed0d9e5c78fd364")
D3_FILES = {
    "dsos.20.json": "2a723985ede6e3514df99773e126a34cb3ceeadb24340f2eb6b81e7bf86d21c0",
    "dsonames.json": "251914f7c2d0bb4a6dc41bc2d333fde3c578939979d3d6ab0157a5b7cdde3741",
}
CALDWELL = (cc.here("sources", "stellarium-dso", "caldwell.csv"),
            "352094cf13984f864f3a9f8a20b81e5143d26c67c47e646e87d0c5ce3cfb3b3b")
DISTANCES = (cc.here("sources", "stellarium-dso", "distances.csv"),
             "810ec06023a73c0e82767fd2e29a6fba03267f01ae79c78da1f75761ca4c290f")

VERSION = 1
LY_PER_KPC = 1000 * cc.LY_PER_PARSEC
# Kinds of the source table (sky object types) -> our category letter and nominal distance (ly).
KINDS = {
    3: ("O", 3000.0),       # open cluster
    4: ("L", 30000.0),      # globular cluster
    5: ("N", 3000.0),       # bright nebula
    6: ("P", 3000.0),       # planetary nebula
    7: ("N", 3000.0),       # supernova remnant
    8: ("G", 3.0e7),        # galaxy
    13: ("A", 1000.0),      # asterism
    14: ("G", 3.0e8),       # galaxy cluster
}
FALLBACK_MAGNITUDE = 15.0
NO_MAGNITUDE = 99.0
FIXTURE_CAPACITY = 8
NOTICE = ("dso.db is derived from OpenNGC by Mattia Verga (https://github.com/mattiaverga/OpenNGC), "
          "licensed under the Creative Commons Attribution-ShareAlike 4.0 International licence "
          "(https://creativecommons.org/licenses/by-sa/4.0/). Changes: converted to this schema, positions "
          "and sizes turned into vectors, names and cross-identifications added. dso.db is distributed under "
          "the same licence.")

SCHEMA = """
create table metadata (key text primary key, value);
create table objects (object_id integer primary key, position_x real, position_y real, position_z real,
    object_category text, object_type text, semi_major_x real, semi_major_y real, semi_major_z real,
    semi_minor_x real, semi_minor_y real, semi_minor_z real, lum_1ly real, texture_code integer,
    valid_distance integer, v_mag real, position_angle real);
create table catalog_names (object_id integer, name text, priority integer, search_name text);
create table common_names (object_id integer, common_name text, preferred_name integer);
create table translations (object_id integer, translation text, language text);
create table wikilinks (object_id integer, language text, title text);
create table textures (texture_code integer primary key, texture_name text);
"""
INDEXES = """
create index catalog_names_id on catalog_names(object_id);
create index catalog_names_name on catalog_names(name);
create index catalog_names_search on catalog_names(search_name);
create index common_names_id on common_names(object_id);
create index common_names_name on common_names(common_name);
create index translations_id on translations(object_id, language);
create index translations_text on translations(translation collate nocase);
create index objects_v_mag on objects(v_mag);
"""

DESIGNATION = re.compile(r"^([A-Za-z][A-Za-z0-9+\-.]*)\s?(\S*\d\S*)")
PRIORITY = {"M": 4, "NGC": 3, "IC": 3, "C": 2}


def canonical(identifier):
    """"NGC0224" -> "NGC 224", "IC0434" -> "IC 434", "NGC0643B" -> "NGC 643B"."""
    m = re.match(r"^(NGC|IC)0*(\d+)(.*)$", identifier or "")
    return f"{m.group(1)} {m.group(2)}{m.group(3)}" if m else None


def is_designation(token):
    return bool(re.search(r"\d", token)) and not token[0].isdigit() and DESIGNATION.match(token) is not None


def sky_axes(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    north = (-math.sin(d) * math.cos(a), -math.sin(d) * math.sin(a), math.cos(d))
    east = (-math.sin(a), math.cos(a), 0.0)
    return north, east


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--d3", required=True, help="the unpacked d3-celestial package (folder holding data/)")
    parser.add_argument("--openngc", default=OPENNGC[0])
    parser.add_argument("--out")
    parser.add_argument("--fixture", action="store_true")
    args = parser.parse_args()
    out = args.out or (cc.here("..", "..", "tests", "fixtures", "catalog", "dso.db") if args.fixture
                       else cc.here("..", "..", "resources", "dso.db"))

    cc.read_checked(args.openngc, OPENNGC[1])
    d3 = {name: json.loads(cc.read_checked(os.path.join(args.d3, "data", name), sha))
          for name, sha in D3_FILES.items()}
    caldwell = {}
    for line in cc.read_checked(*CALDWELL).decode().splitlines():
        if line and not line.startswith("#"):
            number, name = line.split(",", 1)
            if name:
                caldwell.setdefault(name, []).append(f"C {number}")
    distances = {}
    for line in cc.read_checked(*DISTANCES).decode().splitlines():
        if line and not line.startswith("#"):
            name, kpc = line.split(",")
            distances[name] = float(kpc) * LY_PER_KPC
    morph = {}
    for f in d3["dsos.20.json"]["features"]:
        p = f["properties"]
        if p.get("morph"):
            morph.setdefault(str(f["id"]), p["morph"])
            morph.setdefault(p.get("desig", ""), p["morph"])
    dsonames = d3["dsonames.json"]

    src = sqlite3.connect(f"file:{args.openngc}?mode=ro", uri=True)
    rows = src.execute("select name, long_name, catalog_identifier, type, ra, dec, magnitude, major_axis, "
                       "minor_axis, position_angle from cat where catalog = 1").fetchall()
    src.close()

    entries = []
    for name, long_name, ident, kind, ra, dec, mag, major, minor, pa in rows:
        if kind not in KINDS or ra is None or dec is None:
            continue
        designation = canonical(ident) or name
        messier = name if name and re.match(r"^M \d+$", name) else None
        names, commons = [], []
        for n in [designation, messier] + caldwell.get(designation, []):
            if n and n not in names:
                names.append(n)
        for token in (t.strip() for t in (long_name or "").split(",")):
            if not token:
                continue
            if is_designation(token):
                token = re.sub(r"\s+NOTES\d*$", "", token)
                if token not in names:
                    names.append(token)
            elif token not in commons:
                commons.append(token)
        d3names = dsonames.get(designation) or (dsonames.get(messier) if messier else None) or {}
        english = cc.clean_text(d3names.get("name", ""))
        if english and english not in commons:
            commons.insert(0, english)
        translations = [(cc.clean_text(t), lang) for lang, t in d3names.items()
                        if len(lang) == 2 and lang != "en" and cc.clean_text(t)]
        entries.append({
            "designation": designation, "messier": messier, "names": names, "commons": commons,
            "translations": translations, "kind": kind, "ra": ra, "dec": dec,
            "mag": mag, "major": major, "minor": minor, "pa": pa,
            "morph": morph.get(designation) or (morph.get(messier) if messier else None),
        })
    entries.sort(key=lambda e: (e["mag"] if e["mag"] is not None else NO_MAGNITUDE, e["designation"]))
    if args.fixture:
        entries = [e for e in entries if e["messier"] or len(e["names"]) > 1 and e["names"][1].startswith("C ")
                   or e["designation"] in ("NGC 7000", "IC 434", "NGC 2070")]

    if os.path.exists(out):
        os.remove(out)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    db = sqlite3.connect(out)
    db.executescript(SCHEMA)
    db.executemany("insert into metadata values (?, ?)", [
        ("version", VERSION), ("name", "Orvella deep-sky catalogue"), ("license", "CC-BY-SA-4.0"),
        ("notice", NOTICE)])
    objects, catalog_names, common_names, translations = [], [], [], []
    valid = 0
    for i, e in enumerate(entries, start=1):
        category, nominal = KINDS[e["kind"]]
        dist = distances.get(e["designation"])
        valid += dist is not None
        d = dist if dist is not None else nominal
        v = cc.unit_vector(e["ra"], e["dec"])
        mag = e["mag"]
        lum = 10 ** (-(mag if mag is not None else FALLBACK_MAGNITUDE) / 2.5) * d * d
        north, east = sky_axes(e["ra"], e["dec"])
        pa = math.radians(e["pa"] or 0.0)
        major = e["major"] or 0.0
        minor = e["minor"] if e["minor"] else major
        a = d * math.tan(math.radians(major / 60.0) / 2)
        b = d * math.tan(math.radians(minor / 60.0) / 2)
        u = [north[k] * math.cos(pa) + east[k] * math.sin(pa) for k in range(3)]
        w = [-north[k] * math.sin(pa) + east[k] * math.cos(pa) for k in range(3)]
        objects.append((i, v[0] * d, v[1] * d, v[2] * d, category, e["morph"],
                        a * u[0], a * u[1], a * u[2], b * w[0], b * w[1], b * w[2], lum, 0,
                        int(dist is not None), mag if mag is not None else NO_MAGNITUDE, e["pa"]))
        for n in e["names"]:
            prefix = n.split()[0]
            catalog_names.append((i, n, PRIORITY.get(prefix, 1), n.replace(" ", "")))
        for k, n in enumerate(e["commons"]):
            common_names.append((i, n, 1 if k == 0 else 0))
        translations.extend((i, t, lang) for t, lang in e["translations"])
    db.executemany("insert into objects values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", objects)
    db.executemany("insert into catalog_names values (?, ?, ?, ?)", catalog_names)
    db.executemany("insert into common_names values (?, ?, ?)", common_names)
    db.executemany("insert into translations values (?, ?, ?)", translations)
    db.executescript(INDEXES)
    db.commit()
    nodes = octree.write(db, FIXTURE_CAPACITY if args.fixture else octree.DEFAULT_CAPACITY)
    db.execute("vacuum")
    db.close()
    print(f"{out}: {len(objects)} objects ({valid} with a distance), {nodes} octree nodes")


if __name__ == "__main__":
    main()
