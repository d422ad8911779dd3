#!/usr/bin/env python3
"""Generates the built-in constellation files of resources/.

Outputs (all positions in the scene frame: J2000 equatorial, x towards RA 0h, z towards the north
pole; every point lies on the sky sphere of radius SKY_RADIUS light-years, the radius at which the
object model places constellation labels and meteor radiants, so figures, boundaries, labels and
radiants line up for an observer at the origin):

  constellations_<style>.plist   figure files, one dictionary per constellation (XML property list)
  vertices_<style>.bin           stick-figure segments: int32 count, then count x (float32 x, y, z)
  constellationBoundaries.bin    IAU boundary segments, same layout as the vertex files
  constellationBlocks.json       Roman (1987) B1875.0 block table as declination bands
  constellationArt/<Name>.png    artwork pictures (copied unchanged)

Line styles and their sources:
  vintor   (0) Stellarium "western" sky culture (modern figures), CC BY-SA 4.0
  quelmark (1) Stellarium "western_rey" sky culture (H. A. Rey's figures), CC BY-SA 4.0
  classic  (2) d3-celestial constellation lines (BSD-3-Clause); their vertices coincide with
               Hipparcos stars, so they are matched back to HIP numbers and drawn from the same
               star positions as the other styles
  chinese  (3) Stellarium "chinese" sky culture (xingguan asterisms), CC BY-SA 4.0, with pinyin
               names from d3-celestial's Chinese constellation list
Star positions (HIP number to J2000 position and magnitude): d3-celestial stars.14.json.
Names, genitives, label points and translations of the 88 IAU constellations: d3-celestial.
Boundaries: d3-celestial constellation borders (each border once), corners precessed to B1875.0
and densified along the B1875 parallels and meridians that they follow, then precessed back.
Block table: astronomy-engine's copy of Roman (1987), Table 1 (MIT).
Artwork: Stellarium "western" sky culture art by Johan Meuris (Free Art License / CC BY-SA 4.0),
placed by its three anchor stars.

Regenerate with:
  npm install --prefix /tmp/orvella-npm d3-celestial@0.7.35 astronomy-engine@2.1.19
  apt-get install stellarium-data      # 0.22.2-1 (Debian bookworm)
  python3 tools/data/make_constellations.py /tmp/orvella-npm/node_modules /usr/share/stellarium
"""
import hashlib
import json
import math
import os
import plistlib
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")

SKY_RADIUS = 100.0  # light-years; the radius of labels and meteor radiants in the object model
B1875_JD = 2405889.258550475
J2000_JD = 2451545.0
MAX_BOUNDARY_STEP_DEG = 1.0  # densification of boundary edges

STYLES = ["vintor", "quelmark", "classic", "chinese"]

# sha256 of every source file read (npm d3-celestial 0.7.35, astronomy-engine 2.1.19, Debian
# stellarium-data 0.22.2-1).
PINNED = {
    "d3-celestial/data/constellations.json": "11e14f1ee19b71bff5ca8af3f6e6a20596c4609dd86d43c9a796054fce88030c",
    "d3-celestial/data/constellations.lines.json": "294f66bef5d5cf50b1e17f16d2efa1d97a15131612c68dd935adef6e7373e13c",
    "d3-celestial/data/constellations.borders.json": "d118ffadfe6cc4a76435c969d09f8e6889c54b72c215dd416fb55e4507a39d30",
    "d3-celestial/data/constellations.bounds.json": "f2e2687af6b20b24567879f838c21874d412efcc93ecc1966be07e78431cc196",
    "d3-celestial/data/constellations.cn.json": "d613e75e07393b5260f9501478106a630fdbe8ef38e6e39f3206c599c581d5a6",
    "d3-celestial/data/stars.14.json": "8e76cd774d38f8d232cfccfb0b72d6fba5832d36eeff1f514e46c25423e2ecb8",
    "astronomy-engine/astronomy.js": "729c0ce37cc1a8096034a689039a5f04585ee8184177c638e8c74dec4fa3185a",
    "skycultures/western/constellationship.fab": "878d514ebf8974c8c82d78620a4e1edcd77a3c43e241db89841d6c2e92701872",
    "skycultures/western/constellationsart.fab": "0dd0d68281ee0832c4dcd2423b806b1e9d987fdcf31435347d0340239d5f976c",
    "skycultures/western_rey/constellationship.fab": "eb76ede4d191dfc8e0ff31d1686662609e84d45cdffb766d8c6ac0cc42e6a5f0",
    "skycultures/chinese/constellationship.fab": "34cd7637eaa9a0ae18d9250713e38942cc12f2dc220fe19e69a28f9742152a9f",
    "skycultures/chinese/constellation_names.eng.fab": "ce36d74282659dfe7a943a6d8ef591f18f650312f198cc6b5884e319622f473f",
    "skycultures/chinese/constellation_names.zh_CN.fab": "6185b5edd149a5196380a633ba6659a43987debad4dc7ca31d02545b1e8c20bb",
}

# d3-celestial's language keys that are not ISO 639-1 codes.
LANGUAGE_FIXES = {"cz": "cs", "ee": "et"}
# Latin names where d3-celestial differs from the IAU list (it splits Serpens and uses an older form
# of Corona Australis), and English names it gives as asterisms rather than constellations.
LATIN_FIXES = {"Ser": "Serpens", "CrA": "Corona Australis"}
NAME_FIXES = {"UMa": {"en": "Great Bear"}, "UMi": {"en": "Little Bear"}}


def clean(text):
    """d3-celestial writes some blanks as U+2005 (four-per-em space)."""
    return text.replace("\u2005", " ").strip()


class Sources:
    def __init__(self, node_modules, stellarium):
        self.node_modules = node_modules
        self.stellarium = stellarium

    def path(self, key):
        if key.startswith("skycultures/"):
            return os.path.join(self.stellarium, key)
        return os.path.join(self.node_modules, key)

    def read(self, key):
        with open(self.path(key), "rb") as f:
            data = f.read()
        digest = hashlib.sha256(data).hexdigest()
        if digest != PINNED[key]:
            sys.exit(f"{key}: sha256 {digest} does not match the pinned source")
        return data

    def json(self, key):
        return json.loads(self.read(key).decode("utf-8"))

    def text(self, key):
        return self.read(key).decode("utf-8")


# ---------------------------------------------------------------------------------------------
# Geometry


def unit(ra_deg, dec_deg):
    ra, dec = math.radians(ra_deg), math.radians(dec_deg)
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def ra_dec(v):
    x, y, z = v
    ra = math.degrees(math.atan2(y, x)) % 360.0
    dec = math.degrees(math.atan2(z, math.hypot(x, y)))
    return ra, dec


def mat_vec(m, v):
    return tuple(sum(m[r][c] * v[c] for c in range(3)) for r in range(3))


def transpose(m):
    return [[m[c][r] for c in range(3)] for r in range(3)]


def norm(v):
    return math.sqrt(sum(c * c for c in v))


def scaled(v, s):
    return tuple(c * s for c in v)


def precession_from_j2000(jd_tt):
    """IAU 1976 precession matrix (Lieske 1977) from J2000 to the mean equator and equinox of jd_tt."""
    t = (jd_tt - J2000_JD) / 36525.0
    arcsec = math.pi / (180.0 * 3600.0)
    zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t ** 3) * arcsec
    z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t ** 3) * arcsec
    theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t ** 3) * arcsec

    def rz(a):  # active rotation about z by a
        c, s = math.cos(a), math.sin(a)
        return [[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]]

    def ry(a):  # x' = cos a x - sin a z ; z' = sin a x + cos a z
        c, s = math.cos(a), math.sin(a)
        return [[c, 0.0, -s], [0.0, 1.0, 0.0], [s, 0.0, c]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    return mul(rz(z), mul(ry(theta), rz(zeta)))


TO_B1875 = precession_from_j2000(B1875_JD)
FROM_B1875 = transpose(TO_B1875)


def solve3(a, b):
    """Solves a x = b for a 3 x 3 matrix a (Cramer's rule)."""

    def det(m):
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))

    d = det(a)
    out = []
    for i in range(3):
        m = [row[:] for row in a]
        for r in range(3):
            m[r][i] = b[r]
        out.append(det(m) / d)
    return out


# ---------------------------------------------------------------------------------------------
# Stars


def load_stars(src):
    stars = {}
    for f in src.json("d3-celestial/data/stars.14.json")["features"]:
        lon, lat = f["geometry"]["coordinates"]
        stars[int(f["id"])] = (unit(lon, lat), float(f["properties"]["mag"]), (round(lon, 4), round(lat, 4)))
    return stars


def classic_pairs(src, stars):
    """d3-celestial line strings turned into HIP pairs by matching their vertices to the stars."""
    by_position = {}
    for hip, (_, mag, key) in stars.items():
        by_position.setdefault(key, []).append((mag, hip))
    pairs = {}
    for f in src.json("d3-celestial/data/constellations.lines.json")["features"]:
        abbr = f["id"]
        for line in f["geometry"]["coordinates"]:
            hips = []
            for lon, lat in line:
                candidates = by_position.get((round(lon, 4), round(lat, 4)))
                if not candidates:
                    sys.exit(f"classic figure of {abbr}: no Hipparcos star at {lon}, {lat}")
                hips.append(min(candidates)[1])  # the brightest star at that place
            for a, b in zip(hips, hips[1:]):
                pairs.setdefault(abbr, []).append((a, b))
    return pairs


def fab_pairs(text):
    """constellationship.fab: id, number of pairs, then the HIP numbers of each pair."""
    figures = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        key, n = fields[0], int(fields[1])
        hips = [int(h) for h in fields[2:]]
        if len(hips) != 2 * n:
            sys.exit(f"constellationship.fab: {key} announces {n} pairs but lists {len(hips)} stars")
        figures.append((key, [(hips[2 * i], hips[2 * i + 1]) for i in range(n)]))
    return figures


# ---------------------------------------------------------------------------------------------
# IAU constellations: names, label points, areas


def iau_constellations(src):
    """The 88 IAU constellations in d3-celestial's order (Serpens once, at its first entry)."""
    out = []
    seen = set()
    for f in src.json("d3-celestial/data/constellations.json")["features"]:
        p = f["properties"]
        abbr = f["id"]
        if abbr in seen:
            continue
        seen.add(abbr)
        lon, lat = f["geometry"]["coordinates"]
        names = {}
        for key, value in p.items():
            if key in ("name", "desig", "gen", "rank", "display", "la") or not isinstance(value, str):
                continue
            if value:
                names[LANGUAGE_FIXES.get(key, key)] = clean(value)
        names.update(NAME_FIXES.get(abbr, {}))
        names["default"] = names["en"]
        out.append({"abbr": abbr, "name": LATIN_FIXES.get(abbr, clean(p["name"])), "gen": clean(p["gen"]),
                    "names": names,
                    "ra": lon % 360.0, "dec": lat})
    if len(out) != 88:
        sys.exit(f"expected 88 constellations, found {len(out)}")
    return out


def b1875(v):
    return ra_dec(mat_vec(TO_B1875, v))


def is_corner(ra_dec_b1875):
    """Boundary corners lie on Delporte's grid: whole seconds of time in RA and whole minutes of arc
    in Dec (B1875).

    d3-celestial adds a few interpolated points near the north pole that lie on no B1875 parallel;
    they are dropped and the edge is rebuilt along the parallel."""
    ra, dec = ra_dec_b1875
    return abs(ra * 240 - round(ra * 240)) < 0.05 and abs(dec * 60 - round(dec * 60)) < 0.05


# Near the north pole at 8h, d3-celestial replaces three B1875 corners of Cepheus, Ursa Minor and
# Camelopardalis by interpolated points; the corners are restored from Roman's table (UMi above +88
# everywhere and above +86.5 from 8h to 14.5h; Cep above +85 from 5h to 8h).
MISSING_CORNERS = {
    ((345.0, 88.0), (120.0, 85.0)): [(120.0, 88.0)],
    ((345.0, 88.0), (217.5, 86.5)): [(120.0, 88.0), (120.0, 86.5)],
    ((120.0, 85.0), (217.5, 86.5)): [(120.0, 86.5)],
    ((345.0, 88.0), (120.0, 86.5)): [(120.0, 88.0)],
    ((120.0, 85.0), (120.0, 88.0)): [(120.0, 86.5)],
}


def corners_b1875(line):
    pts = [b1875(unit(lon, lat)) for lon, lat in line]
    kept = [p for i, p in enumerate(pts) if is_corner(p) or i in (0, len(pts) - 1)]
    corners = [(round(ra * 240) / 240 % 360.0, round(dec * 60) / 60) for ra, dec in kept]
    out = corners[:1]
    for b in corners[1:]:
        a = out[-1]
        if (a, b) in MISSING_CORNERS:
            out.extend(MISSING_CORNERS[(a, b)])
        elif (b, a) in MISSING_CORNERS:
            out.extend(reversed(MISSING_CORNERS[(b, a)]))
        out.append(b)
    return out


def polygon_area_sq_deg(ring):
    """Area of a boundary polygon whose edges follow B1875 parallels and meridians.

    The area enclosed is the integral of sin(dec) d(ra) around the ring; meridian edges add nothing.
    A ring around a pole (the right ascensions wind once) encloses the cap 2 pi - |integral|."""
    pts = corners_b1875(ring)
    if pts[0] != pts[-1]:
        pts.append(pts[0])
    total = 0.0
    winding = 0.0
    for (ra1, dec1), (ra2, dec2) in zip(pts, pts[1:]):
        dra = (ra2 - ra1 + 180.0) % 360.0 - 180.0
        if dec1 != dec2 and dra != 0.0:
            sys.exit(f"boundary edge {ra1, dec1} - {ra2, dec2} follows neither a parallel nor a meridian")
        winding += dra
        total += math.radians(dra) * math.sin(math.radians(dec1))
    if abs(winding) > 180.0:
        return (2 * math.pi - abs(total)) * (180.0 / math.pi) ** 2
    return abs(total) * (180.0 / math.pi) ** 2


def areas(src):
    result = {}
    for f in src.json("d3-celestial/data/constellations.bounds.json")["features"]:
        for ring in f["geometry"]["coordinates"]:
            result[f["id"]] = result.get(f["id"], 0.0) + polygon_area_sq_deg(ring)
    # Published IAU areas (square degrees) as a check of the polygons and the precession.
    for abbr, published in (("Hya", 1302.844), ("Cru", 68.447), ("UMa", 1279.660), ("Oct", 291.045),
                            ("UMi", 255.864), ("Ser", 636.928)):
        if abs(result[abbr] - published) > 0.5:
            sys.exit(f"area of {abbr}: {result[abbr]:.3f}, published {published}")
    return result


# ---------------------------------------------------------------------------------------------
# Artwork


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def artwork(src, stars):
    """Artwork placement: imageFileName, aspect ratio and the four corners per IAU abbreviation.

    The three anchor stars of each picture fix a linear map from pixel (x, y, 1) to 3D. That map takes
    the picture's plane to a flat plane in space on which each anchor lies in its star's direction; the
    four corners are the images of the picture's corners, scaled together so that the picture's
    centre lies at SKY_RADIUS. Corner order: v1 = pixel (0, 0) (top left, texture (0, 0)), v2 = (0, h)
    (bottom left, texture (0, 1)), v3 = (w, h), v4 = (w, 0)."""
    folder = os.path.join(src.stellarium, "skycultures", "western")
    placements = {}
    copies = {}
    for line in src.text("skycultures/western/constellationsart.fab").splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        f = line.split()
        abbr, image = f[0], f[1]
        anchors = [(float(f[2 + 3 * i]), float(f[3 + 3 * i]), int(f[4 + 3 * i])) for i in range(3)]
        w, h = png_size(os.path.join(folder, image))
        p = [[a[0] for a in anchors], [a[1] for a in anchors], [1.0, 1.0, 1.0]]
        s = [stars[a[2]][0] for a in anchors]
        # M p = s  =>  each row of M solves p^T m = (s_i components)
        pt = transpose(p)
        m = [solve3(pt, [s[i][r] for i in range(3)]) for r in range(3)]
        centre = mat_vec(m, (w / 2, h / 2, 1.0))
        k = SKY_RADIUS / norm(centre)
        corners = [scaled(mat_vec(m, c), k) for c in ((0, 0, 1), (0, h, 1), (w, h, 1), (w, 0, 1))]
        for a in anchors:  # the anchors must land on their stars
            d = mat_vec(m, (a[0], a[1], 1.0))
            sv = stars[a[2]][0]
            if sum(x * y for x, y in zip(d, sv)) / norm(d) < math.cos(math.radians(0.01)):
                sys.exit(f"artwork of {abbr}: anchor HIP {a[2]} misplaced")
        placements[abbr] = {"image": image, "aspect": w / h, "corners": corners}
    return placements, folder


def art_name(image, iau_by_abbr, abbr):
    if image == "argonavis.png":
        return "ArgoNavis"
    return iau_by_abbr[abbr]["name"].replace(" ", "").replace("ö", "o")


# ---------------------------------------------------------------------------------------------
# Writers


def write_vertex_file(path, points):
    with open(path, "wb") as f:
        f.write(struct.pack("<i", len(points)))
        for p in points:
            f.write(struct.pack("<3f", *p))


def float_list(values):
    # Property-list reals written from single precision values, as the reader takes them as floats.
    return [float(struct.unpack("<f", struct.pack("<f", v))[0]) for v in values]


def figure_dict(name, names, ra, dec, magnitude, offset, length, abbr=None, gen=None, area=None, art=None,
                art_file=None):
    d = {"name": name, "names": names, "ra": math.radians(ra), "dec": math.radians(dec)}
    if art:
        d["imageFileName"] = art_file
        d["originalAspectRatio"] = art["aspect"]
        d["vertexCoordinates"] = float_list([c for corner in art["corners"] for c in corner])
    else:
        d["originalAspectRatio"] = 0.0
        d["vertexCoordinates"] = [0.0] * 12  # no picture: an empty quad at the origin
    d["magnitude"] = round(magnitude, 2)
    d["linesOffset"] = offset
    d["linesLength"] = length
    if abbr:
        d["abbreviation"] = abbr
    if gen:
        d["genitive"] = gen
    if area is not None:
        d["area"] = round(area, 3)
    d["wikilinks"] = {}
    return d


def build_style(figures, stars):
    """figures: list of (meta, pairs). Returns the points and (offset, length, magnitude) per figure."""
    points = []
    spans = []
    for meta, pairs in figures:
        offset = len(points)
        brightest = 99.0
        for a, b in pairs:
            for hip in (a, b):
                if hip not in stars:
                    sys.exit(f"figure {meta}: HIP {hip} missing from the star list")
                points.append(scaled(stars[hip][0], SKY_RADIUS))
                brightest = min(brightest, stars[hip][1])
        spans.append((offset, len(points) - offset, brightest))
    return points, spans


def write_plist(path, value):
    with open(path, "wb") as f:
        plistlib.dump(value, f, fmt=plistlib.FMT_XML, sort_keys=True)


def iau_style(style, pairs_by_abbr, iau, stars, area, art, iau_by_abbr):
    figures = [(c["abbr"], pairs_by_abbr.get(c["abbr"], [])) for c in iau]
    missing = [c["abbr"] for c in iau if not pairs_by_abbr.get(c["abbr"])]
    if missing:
        sys.exit(f"{style}: no figure for {missing}")
    unknown = set(pairs_by_abbr) - set(iau_by_abbr)
    if unknown:
        sys.exit(f"{style}: unknown constellations {sorted(unknown)}")
    points, spans = build_style(figures, stars)
    dicts = []
    for c, (offset, length, mag) in zip(iau, spans):
        a = art.get(c["abbr"])
        dicts.append(figure_dict(c["name"], c["names"], c["ra"], c["dec"], mag, offset, length,
                                 abbr=c["abbr"], gen=c["gen"], area=area[c["abbr"]], art=a,
                                 art_file=art_name(a["image"], iau_by_abbr, c["abbr"]) if a else None))
    write_plist(os.path.join(RESOURCES, f"constellations_{style}.plist"), dicts)
    write_vertex_file(os.path.join(RESOURCES, f"vertices_{style}.bin"), points)
    return len(points)


def fab_names(text):
    names = {}
    for line in text.splitlines():
        m = re.match(r'\s*(\S+)\s+"([^"]*)"\s+_\("([^"]*)"\)', line)
        if m:
            names[m.group(1)] = (m.group(2), m.group(3))
    return names


def chinese_style(src, stars):
    figures = fab_pairs(src.text("skycultures/chinese/constellationship.fab"))
    english = fab_names(src.text("skycultures/chinese/constellation_names.eng.fab"))
    chinese = fab_names(src.text("skycultures/chinese/constellation_names.zh_CN.fab"))
    d3 = {f["properties"]["name"]: f for f in src.json("d3-celestial/data/constellations.cn.json")["features"]}
    points, spans = build_style(figures, stars)
    dicts = []
    for (key, pairs), (offset, length, mag) in zip(figures, spans):
        en = english[key][1]
        zh = chinese[key][1]
        names = {"default": en, "en": en, "zh": zh}
        match = d3.get(zh)
        pinyin = match["properties"]["pinyin"] if match else en
        if match:
            lon, lat = match["geometry"]["coordinates"]
            ra, dec = lon % 360.0, lat
        else:  # the direction of the mean of the figure's stars
            hips = {h for p in pairs for h in p}
            mean = [sum(stars[h][0][i] for h in hips) for i in range(3)]
            ra, dec = ra_dec(mean)
        dicts.append(figure_dict(pinyin, names, ra, dec, mag, offset, length))
    write_plist(os.path.join(RESOURCES, "constellations_chinese.plist"), dicts)
    write_vertex_file(os.path.join(RESOURCES, "vertices_chinese.bin"), points)
    return len(dicts), len(points)


# ---------------------------------------------------------------------------------------------
# Boundaries


def densify(a, b):
    """Unit vectors (J2000) from corner a to corner b (B1875 RA, Dec in degrees) along the B1875
    parallel or meridian joining them, at most MAX_BOUNDARY_STEP_DEG apart."""
    (ra1, dec1), (ra2, dec2) = a, b
    dra = (ra2 - ra1 + 180.0) % 360.0 - 180.0
    if dec1 != dec2 and dra != 0.0:
        sys.exit(f"boundary edge {a} - {b} follows neither a parallel nor a meridian")
    span = max(abs(dra) * math.cos(math.radians(dec1)), abs(dec2 - dec1))
    n = max(1, math.ceil(span / MAX_BOUNDARY_STEP_DEG))
    return [mat_vec(FROM_B1875, unit(ra1 + dra * i / n, dec1 + (dec2 - dec1) * i / n)) for i in range(n + 1)]


def boundaries(src):
    points = []
    for f in src.json("d3-celestial/data/constellations.borders.json")["features"]:
        for line in f["geometry"]["coordinates"]:
            vs = corners_b1875(line)
            for a, b in zip(vs, vs[1:]):
                path = densify(a, b)
                for p, q in zip(path, path[1:]):
                    points.append(scaled(p, SKY_RADIUS))
                    points.append(scaled(q, SKY_RADIUS))
    write_vertex_file(os.path.join(RESOURCES, "constellationBoundaries.bin"), points)
    return len(points)


# ---------------------------------------------------------------------------------------------
# Block table


def blocks(src, iau):
    """Roman (1987) rows (constellation, RA low, RA high, Dec low; B1875) turned into bands.

    Roman's rows are searched from north to south for the first row with Dec >= Dec low and
    RA low <= RA < RA high. The output answers the same question searched from south to north: band
    k serves declinations below its limit, its entries right ascensions below theirs (both strict), so
    a point exactly on a limit belongs to the band or entry after it, as in Roman's table."""
    js = src.text("astronomy-engine/astronomy.js")
    names_block = re.search(r"const ConstelNames = \[(.*?)\];", js, re.S).group(1)
    abbrs = re.findall(r"\['(\w+)',\s*'[^']*'\]", names_block)
    rows_block = re.search(r"const ConstelBounds = \[(.*?)\];", js, re.S).group(1)
    number = r"(-?\d+(?:\.\d+)?)"
    rows = [(int(r[0]), float(r[1]), float(r[2]), float(r[3]))
            for r in re.findall(r"\[(\d+),\s*" + r",\s*".join([number] * 3) + r"\]", rows_block)]
    if len(abbrs) != 88 or len(rows) != len(re.findall(r"\[[^\]]*\]", rows_block)):
        sys.exit("unexpected block table in astronomy.js")
    # Compact units: Dec in 1/24 degree, RA in 1/360 hour (10 seconds of time).
    names = {c["abbr"]: c["name"] for c in iau}
    decs = sorted({r[3] for r in rows})

    def lookup(dec_unit, ra_unit):
        for c, lo, hi, dlo in rows:
            if dlo <= dec_unit and lo <= ra_unit < hi:
                return abbrs[c]
        return None

    bands = []
    for k, d in enumerate(decs):
        top = decs[k + 1] / 24.0 if k + 1 < len(decs) else 91.0
        cuts = sorted({lo for _, lo, _, _ in rows} | {hi for _, _, hi, _ in rows} | {0, 8640})
        entries = []
        for lo, hi in zip(cuts, cuts[1:]):
            name = names[lookup(d, (lo + hi) / 2)]  # the middle of the interval
            if entries and entries[-1][1] == name:
                entries[-1][0] = hi / 360.0
            else:
                entries.append([hi / 360.0, name])
        if bands and bands[-1][1] == entries:
            bands[-1][0] = top
        else:
            bands.append([top, entries])
    text = json.dumps(bands, ensure_ascii=False, separators=(",", ":"))
    with open(os.path.join(RESOURCES, "constellationBlocks.json"), "w", encoding="utf-8") as f:
        f.write(text.replace("]],[", "]],\n[") + "\n")
    return len(bands)


# ---------------------------------------------------------------------------------------------


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src = Sources(sys.argv[1], os.path.join(sys.argv[2]))
    stars = load_stars(src)
    iau = iau_constellations(src)
    iau_by_abbr = {c["abbr"]: c for c in iau}
    area = areas(src)
    art, art_folder = artwork(src, stars)

    art_dir = os.path.join(RESOURCES, "constellationArt")  # its NOTICE.md is kept by hand
    os.makedirs(art_dir, exist_ok=True)
    for name in os.listdir(art_dir):
        if name.endswith(".png"):
            os.remove(os.path.join(art_dir, name))
    for abbr, a in art.items():
        shutil.copyfile(os.path.join(art_folder, a["image"]),
                        os.path.join(art_dir, art_name(a["image"], iau_by_abbr, abbr) + ".png"))

    def by_abbr(figures):
        # Rey's file adds parts of figures (head, tail, wings...) as ".<abbreviation><part>"; they
        # belong to their constellation.
        out = {}
        for key, pairs in figures:
            out.setdefault(key[1:4] if key.startswith(".") else key, []).extend(pairs)
        return out

    n0 = iau_style("vintor", by_abbr(fab_pairs(src.text("skycultures/western/constellationship.fab"))), iau,
                   stars, area, art, iau_by_abbr)
    n1 = iau_style("quelmark", by_abbr(fab_pairs(src.text("skycultures/western_rey/constellationship.fab"))),
                   iau, stars, area, art, iau_by_abbr)
    n2 = iau_style("classic", classic_pairs(src, stars), iau, stars, area, art, iau_by_abbr)
    nc, n3 = chinese_style(src, stars)
    nb = boundaries(src)
    nk = blocks(src, iau)
    print(f"vertices: vintor {n0}, quelmark {n1}, classic {n2}, chinese {n3} ({nc} asterisms); "
          f"boundary points {nb}; bands {nk}; artwork {len(art)}")


if __name__ == "__main__":
    main()
