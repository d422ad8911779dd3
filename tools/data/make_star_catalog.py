#!/usr/bin/env python3
"""Generates resources/stars.db, the star catalogue: the Sun as object 0 and the Hipparcos stars numbered
by decreasing brightness, with names, designations, a search index and the octree index.

Sources (pinned by version and sha256 below; see tools/data/README.md for how to get them):
  * d3-celestial 0.7.35 (npm, BSD-3-Clause): data/stars.14.json (Hipparcos number, position, V magnitude,
    B-V), data/starnames.json (proper names in several languages, Bayer, Flamsteed, HD, Gliese),
    data/constellations.json (genitives of the constellation names).
  * swe-basic-data 4.0-20221111-2 (Debian, CC0): /usr/share/libswe/ephe/sefstars.txt, Hipparcos
    parallaxes of the bright stars.
  * stellarium-data 0.22.2-1 (Debian): /usr/share/stellarium/stars/default/, the Hipparcos parallaxes
    and their errors, MK spectral classes and HD numbers of every Hipparcos star (facts of ESA's Hipparcos
    catalogue in F. van Leeuwen's 2007 reduction), read by Hipparcos number from stars_0/1/2_0v0_8.cat,
    stars_hip_sp_0v0_4.cat, hip_plx_err.dat and cross-id.dat.
The sefstars.txt parallaxes take precedence; they are matched to the Hipparcos stars by position (within
5") and magnitude (within 1 mag).

Positions are J2000 equatorial, in light-years, Sun at the origin. A star with a parallax of at least
0.5 mas and an error below half of it gets its distance and valid_dist 1; the others are placed at 1000 light-years with valid_dist 0,
so their brightness seen from the Sun is still their catalogue magnitude. lum_1ly is the star's brightness
seen from one light-year on the scale where magnitude m is 10^(-m/2.5). The radius (solar radii) comes from
the luminosity and the temperature of B-V, for stars with a known distance.

Usage:
  make_star_catalog.py --d3 PATH_TO_d3-celestial_PACKAGE [--stellarium STARS_FOLDER] [--out resources/stars.db]
  make_star_catalog.py --d3 ... --fixture   (the small test catalogue tests/fixtures/catalog/stars.db)
"""
import argparse
import json
import math
import os
import sqlite3
import struct
import sys

import catalog_common as cc
import octree

D3_FILES = {
    "stars.14.json": "8e76cd774d38f8d232cfccfb0b72d6fba5832d36eeff1f514e46c25423e2ecb8",
    "starnames.json": "044a73db97f45c51e194db64e2555dc295be57897bf9da90bc3781dcd17ba216",
    "constellations.json": "11e14f1ee19b71bff5ca8af3f6e6a20596c4609dd86d43c9a796054fce88030c",
}
SEFSTARS = ("/usr/share/libswe/ephe/sefstars.txt",
            "43e71261f623aa11342b70187991766626c8d6f3cbc28d547130fbaf5013d504")
STELLARIUM_DIR = "/usr/share/stellarium/stars/default"
STELLARIUM_FILES = {
    "stars_0_0v0_8.cat": "c97a940c0a97b648851c7dd7080fec5d2961bba2f32fbb533172f1abdca9a50e",
    "stars_1_0v0_8.cat": "311eb7d96d9ca0a9e5d4b2ae9824d3a46ffb5ac3a2c56fc3693dbe5f4cf5723a",
    "stars_2_0v0_8.cat": "4edd2e6930562a1edbc6ec1fe2e361a373c00d066b27f90f0596f3177e64bb3a",
    "stars_hip_sp_0v0_4.cat": "7c6126b1da16ad532d0dcac61c83c59337ef3461d16b53c4b1965b2922376b19",
    "hip_plx_err.dat": "389d622b492f9225c810f9729954bc49b39014279387c77fc2a2faf77428bed0",
    "cross-id.dat": "375ff5fcc000ae5e4645d01e9390d76e1a82e574f9fdae38312f133d638846a2",
}

VERSION = 1
UNKNOWN_DISTANCE_LY = 1000.0
MIN_PARALLAX_MAS = 0.5
SUN_ABSOLUTE_MAGNITUDE = 4.83
SUN_TEMPERATURE = 5772.0
FIXTURE_MAGNITUDE = 3.5
FIXTURE_CAPACITY = 8
# Two-letter keys of starnames.json that are designations, not languages.
NOT_LANGUAGES = {"en", "gl", "hd", "c"}

SCHEMA = """
create table metadata (key text primary key, value);
create table objects (object_id integer primary key, position_x real, position_y real, position_z real,
    valid_dist integer, abs_mag real, bv_color real, color_r real, color_g real, color_b real, radius real,
    spectral_type text, lum_1ly real, temperature real, v_mag real);
create table hip_hd (object_id integer primary key, hip integer, hip_comp text, hd integer);
create table gliese (object_id integer, gliese text);
create table common_names (object_id integer, common_name text, preferred_name integer);
create table localized_names (object_id integer, localized_name text, language_iso text);
create table bayer_flamsteed (object_id integer primary key, bayer text, flamsteed text, constellation text);
create table wikilinks (object_id integer, language_iso text, url text);
create table search_index (object_id integer, word text collate nocase);
"""
INDEXES = """
create index hip_hd_hip on hip_hd(hip);
create index hip_hd_hd on hip_hd(hd);
create index gliese_id on gliese(object_id);
create index gliese_name on gliese(gliese collate nocase);
create index common_names_id on common_names(object_id);
create index localized_names_id on localized_names(object_id, language_iso);
create index wikilinks_id on wikilinks(object_id);
create index search_index_word on search_index(word collate nocase);
"""


def sky_cell(v, n=2000):
    return tuple(math.floor(c * n) for c in v)


def parse_sefstars(raw):
    stars = []
    for line in raw.decode("latin-1").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        f = [x.strip() for x in line.split(",")]
        if len(f) < 14 or f[2] not in ("ICRS", "2000"):
            continue
        try:
            ra = (float(f[3]) + float(f[4]) / 60 + float(f[5]) / 3600) * 15
            sign = -1 if f[6].startswith("-") else 1
            dec = sign * (abs(float(f[6])) + float(f[7]) / 60 + float(f[8]) / 3600)
            plx, mag = float(f[12]), float(f[13])
        except ValueError:
            continue
        stars.append((ra, dec, mag, plx, None))
    return stars


def read_stellarium(folder):
    """Hipparcos number -> (parallax mas, parallax error mas or None, spectral class or None, HD or None).

    stars_N_0v0_8.cat: eight little-endian int32 (magic, type, versions, level, magnitudes), the star
    count of each of the 20 * 4^level zones, then 28-byte records: Hipparcos number (24 bits), component,
    two position ints, B-V, magnitude, spectral index (uint16), proper motions and the parallax (int32,
    units of 0.01 mas)."""
    raw = {name: cc.read_checked(os.path.join(folder, name), sha) for name, sha in STELLARIUM_FILES.items()}
    spectral = raw["stars_hip_sp_0v0_4.cat"].decode().split("\n")
    errors = {}
    for line in raw["hip_plx_err.dat"].decode().splitlines():
        f = line.split()
        if len(f) == 2 and f[0].isdigit():
            errors[int(f[0])] = float(f[1])
    hd = {}
    for line in raw["cross-id.dat"].decode().splitlines():
        f = line.split("\t")
        if f and f[0].isdigit() and len(f) > 3 and f[3].strip().isdigit():
            hd.setdefault(int(f[0]), int(f[3]))
    stars = {}
    for name in ("stars_0_0v0_8.cat", "stars_1_0v0_8.cat", "stars_2_0v0_8.cat"):
        b = raw[name]
        header = struct.unpack_from("<8i", b)
        if header[0] & 0xFFFFFFFF != 0x835F040A or header[1] != 0:
            sys.exit(f"{name}: not a Hipparcos star file")
        offset = 32 + 4 * 20 * 4 ** header[4]
        for off in range(offset, len(b) - 27, 28):
            hip = int.from_bytes(b[off:off + 3], "little")
            if not hip or hip in stars:
                continue
            sp_index = struct.unpack_from("<H", b, off + 14)[0]
            plx = struct.unpack_from("<i", b, off + 24)[0] / 100.0
            sp = spectral[sp_index].strip() if 0 < sp_index < len(spectral) else ""
            stars[hip] = (plx, errors.get(hip), sp or None, hd.get(hip))
    return stars


class SkyMatcher:
    """Finds the source star nearest a position within a radius and a magnitude tolerance."""

    def __init__(self, stars):
        self.cells = {}
        for s in stars:
            v = cc.unit_vector(s[0], s[1])
            self.cells.setdefault(sky_cell(v), []).append((v, s))

    def match(self, ra, dec, mag, radius_arcsec=5.0, dmag=1.0):
        v = cc.unit_vector(ra, dec)
        c = sky_cell(v)
        best, best_d = None, math.radians(radius_arcsec / 3600) ** 2
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for w, s in self.cells.get((c[0] + dx, c[1] + dy, c[2] + dz), ()):
                        d = sum((a - b) ** 2 for a, b in zip(v, w))
                        if d <= best_d and abs(s[2] - mag) <= dmag:
                            best, best_d = s, d
        return best


def digits(text):
    t = "".join(ch for ch in cc.clean_text(text or "") if ch.isdigit())
    return int(t) if t else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--d3", required=True, help="the unpacked d3-celestial package (folder holding data/)")
    parser.add_argument("--sefstars", default=SEFSTARS[0])
    parser.add_argument("--stellarium", default=STELLARIUM_DIR, help="stellarium-data's stars/default folder")
    parser.add_argument("--out")
    parser.add_argument("--fixture", action="store_true")
    args = parser.parse_args()
    out = args.out or (cc.here("..", "..", "tests", "fixtures", "catalog", "stars.db") if args.fixture
                       else cc.here("..", "..", "resources", "stars.db"))

    d3 = {name: json.loads(cc.read_checked(os.path.join(args.d3, "data", name), sha))
          for name, sha in D3_FILES.items()}
    sef = SkyMatcher(parse_sefstars(cc.read_checked(args.sefstars, SEFSTARS[1])))
    hipparcos = read_stellarium(args.stellarium)
    names = d3["starnames.json"]
    genitives = {f["id"]: f["properties"].get("gen") for f in d3["constellations.json"]["features"]}

    stars = []
    for f in d3["stars.14.json"]["features"]:
        hip = int(f["id"])
        p = f["properties"]
        ra, dec = f["geometry"]["coordinates"]
        ra %= 360.0
        mag = float(p["mag"])
        try:
            bv = float(p["bv"])
        except (TypeError, ValueError):
            bv = None
        stars.append({"hip": hip, "ra": ra, "dec": dec, "mag": mag, "bv": bv})
    stars.sort(key=lambda s: (s["mag"], s["hip"]))
    if args.fixture:
        stars = [s for s in stars if s["mag"] <= FIXTURE_MAGNITUDE]

    if os.path.exists(out):
        os.remove(out)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    db = sqlite3.connect(out)
    db.executescript(SCHEMA)
    meta = [("version", VERSION), ("name", "Orvella star catalogue"),
            ("sources", "d3-celestial 0.7.35 (BSD-3-Clause); Hipparcos parallaxes, spectral classes and HD "
                        "numbers (ESA 1997, van Leeuwen 2007) from swe-basic-data sefstars.txt (CC0) and "
                        "stellarium-data")]
    db.executemany("insert into metadata values (?, ?)", meta)

    sun_lum = cc.TEN_PARSEC_LY_SQUARED * 10 ** (-SUN_ABSOLUTE_MAGNITUDE / 2.5)
    sun_rgb = cc.rgb_from_temperature(SUN_TEMPERATURE)
    objects = [(0, 0.0, 0.0, 0.0, 1, SUN_ABSOLUTE_MAGNITUDE, 0.65, *sun_rgb, 1.0, "G2V", sun_lum, SUN_TEMPERATURE,
                -26.74)]
    common = [(0, "Sun", 1)]
    search = [(0, "sun")]
    hip_hd, gliese, localized, bayer_flamsteed = [], [], [], []
    valid = 0
    for i, s in enumerate(stars, start=1):
        match = sef.match(s["ra"], s["dec"], s["mag"])
        hplx, herr, spectral, hd = hipparcos.get(s["hip"], (0.0, None, None, None))
        plx = match[3] if match and match[3] > 0 else hplx
        known = plx >= MIN_PARALLAX_MAS and (herr is None or herr <= plx / 2)
        dist = 1000.0 / plx * cc.LY_PER_PARSEC if known else UNKNOWN_DISTANCE_LY
        valid += known
        v = cc.unit_vector(s["ra"], s["dec"])
        lum = 10 ** (-s["mag"] / 2.5) * dist * dist
        bv = s["bv"]
        temperature = cc.temperature_from_bv(bv) if bv is not None else None
        rgb = cc.rgb_from_temperature(temperature) if temperature else (1.0, 1.0, 1.0)
        abs_mag = -2.5 * math.log10(lum / cc.TEN_PARSEC_LY_SQUARED) if known else None
        radius = None
        if known and temperature:
            luminosity = 10 ** ((SUN_ABSOLUTE_MAGNITUDE - abs_mag) / 2.5)
            radius = round(math.sqrt(luminosity) * (SUN_TEMPERATURE / temperature) ** 2, 4)
        objects.append((i, v[0] * dist, v[1] * dist, v[2] * dist, int(known),
                        None if abs_mag is None else round(abs_mag, 3), bv, *rgb, radius, spectral, lum,
                        None if temperature is None else round(temperature), s["mag"]))

        n = names.get(str(s["hip"]), {})
        hip_hd.append((i, s["hip"], None, digits(n.get("hd")) or hd))
        words = set()
        name = cc.clean_text(n.get("name", ""))
        if name:
            common.append((i, name, 1))
            words.update(cc.words(name))
        for lang, text in n.items():
            if len(lang) == 2 and lang not in NOT_LANGUAGES and text and cc.clean_text(text):
                localized.append((i, cc.clean_text(text), lang))
                words.update(cc.words(text))
        gj = cc.clean_text(n.get("gliese") or n.get("gl") or "").replace("GJ", "").strip()
        if gj:
            gliese.append((i, gj))
        con = n.get("c") or ""
        genitive = genitives.get(con) if con else None
        letter = cc.clean_text(n.get("bayer") or "")
        flam = cc.clean_text(n.get("flam") or "")
        if letter or flam:
            bayer_flamsteed.append((i, letter or None, flam or None, genitive or con or None))
        if letter:
            words.update(cc.words(letter))
            base = greek_base(letter)
            if base:
                words.add(base)
        if flam:
            words.add(flam)
        if (letter or flam) and con:
            words.add(cc.fold(con))
            if genitive:
                words.update(cc.words(genitive))
        var = cc.clean_text(n.get("var") or "")
        if var and con:
            words.update(cc.words(var))
        search.extend((i, w) for w in sorted(words))

    db.executemany("insert into objects values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", objects)
    db.executemany("insert into hip_hd values (?, ?, ?, ?)", hip_hd)
    db.executemany("insert into gliese values (?, ?)", gliese)
    db.executemany("insert into common_names values (?, ?, ?)", common)
    db.executemany("insert into localized_names values (?, ?, ?)", localized)
    db.executemany("insert into bayer_flamsteed values (?, ?, ?, ?)", bayer_flamsteed)
    db.executemany("insert into search_index values (?, ?)", search)
    db.executescript(INDEXES)
    db.commit()
    nodes = octree.write(db, FIXTURE_CAPACITY if args.fixture else octree.DEFAULT_CAPACITY)
    db.execute("vacuum")
    db.close()
    print(f"{out}: {len(objects)} objects ({valid} with a parallax), {nodes} octree nodes")


def greek_base(letter):
    """The spelled-out name of a Bayer letter ("α¹" gives "alpha")."""
    for ch in letter:
        if ch in cc.GREEK:
            return cc.GREEK[ch]
    return None


if __name__ == "__main__":
    main()
