#!/usr/bin/env python3
"""Writes the saved fuzz inputs under regressions/<target>/: one small file per fault that a parser once
had (a crash, hang, runaway allocation or sanitizer report) plus a well-formed seed for each target.
Run from anywhere; the files are committed, so this only documents and regenerates them."""

import gzip
import os
import plistlib
import sqlite3
import struct
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions")


def write(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# ---- element sets: "line 1\nline 2" ----
ISS1 = "1 25544U 98067A   24061.51736111  .00016717  00000-0  30571-3 0  9994"
ISS2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 42420"
write("elementSet", "seed-iss.tle", ISS1 + "\n" + ISS2 + "\n")
# A twelve-digit epoch day: read as a day of the year past any int.
write("elementSet", "epoch-day-overflow.tle", ISS1[:20] + "999999999999" + ISS1[32:] + "\n" + ISS2 + "\n")
write("elementSet", "epoch-day-zero.tle", ISS1[:20] + "00000.000000" + ISS1[32:] + "\n" + ISS2 + "\n")
# A deep-space (resonant, 12-hour) orbit: its integrator stepped from the epoch for every call, so a date
# decades away took seconds to minutes per position.
MOL1 = "1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814"
MOL2 = "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380"
write("elementSet", "deep-space-far-from-epoch.tle", MOL1 + "\n" + MOL2 + "\n")

# ---- JSON feeds ----
write("jsonFeed", "seed-feed.json", '{"version": 1, "objects": [], "satellites": []}')
write("jsonFeed", "deep-arrays.json", "[" * 50000)
write("jsonFeed", "deep-objects.json", '{"a":' * 10000)
write("jsonFeed", "defaults-unknown-type.json",
      '{"kept": {"t": "int", "v": 7}, "odd": {"t": "uuid", "v": "x"}, "list": {"t": "list", "v": [{"t": 3}]}}')
write("jsonFeed", "deep-tagged-defaults.json", '{"k": ' + '{"t": "list", "v": [' * 2000 + '{"t": "null"}' +
      ']}' * 2000 + '}')

# ---- gzip answers: the deep document in about 200 bytes ----
write("gzipBody", "seed.json.gz", gzip.compress(b'{"version": 1, "objects": []}', mtime=0))
write("gzipBody", "deep-arrays.json.gz", gzip.compress(b"[" * 50000, mtime=0))
write("gzipBody", "truncated.gz", gzip.compress(b"x" * 1000, mtime=0)[:-9])

# ---- property lists ----
write("propertyList", "seed-location.bplist",
      plistlib.dumps({"latitude": 0.8, "longitude": 0.2, "useLocationManager": False}, fmt=plistlib.FMT_BINARY))
# NUL inside texts: libplist aborts when the length it stored and strlen() disagree.
write("propertyList", "nul-key-utf16.bplist", plistlib.dumps({"\u00e9\x00b": "x"}, fmt=plistlib.FMT_BINARY))
write("propertyList", "nul-string-utf16.bplist",
      plistlib.dumps({"latitude": "\u00e9\x00b"}, fmt=plistlib.FMT_BINARY))
write("propertyList", "nul-string.xml",
      b'<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>a</key><string>x\x00y</string>'
      b'</dict></plist>')
# A date of 1e300 seconds: no 32-bit second count holds it.
far = plistlib.dumps({"d": 0.0}, fmt=plistlib.FMT_BINARY)
real = far.index(b"\x23" + struct.pack(">d", 0.0))
write("propertyList", "far-date.bplist", far[:real] + b"\x33" + struct.pack(">d", 1e300) + far[real + 9:])
write("propertyList", "deep.xml",
      '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">' + "<array>" * 5000 + "</array>" * 5000 +
      "</plist>")


def deep_bplist(levels):
    """A binary list of `levels` one-element arrays, each holding the next (the last one empty), with 3-byte
    offsets and references: about 7 bytes a level."""
    body = bytearray(b"bplist00")
    offsets = []
    for i in range(levels):
        offsets.append(len(body))
        body += b"\xa1" + (i + 1).to_bytes(3, "big") if i + 1 < levels else b"\xa0"
    table = len(body)
    for o in offsets:
        body += o.to_bytes(3, "big")
    body += bytes(6) + bytes([3, 3]) + struct.pack(">QQQ", levels, 0, table)
    return bytes(body)


# 100,001 nested arrays: libplist's recursion overflowed an 8 MiB stack from about 87,500 levels, as
# Location.plist at every start. Longer than the default -max_len; scripts/fuzz.sh raises it for this target.
write("propertyList", "deep-100001.bplist", deep_bplist(100001))
write("propertyList", "nan-location.bplist",
      plistlib.dumps({"latitude": float("nan"), "longitude": float("inf"), "useLocationManager": False},
                     fmt=plistlib.FMT_BINARY))

# ---- vertex files: int32 count, then count x 3 floats ----
write("vertexFile", "seed-one-segment.bin", struct.pack("<i6f", 2, 0, 0, 1, 0, 1, 0))
write("vertexFile", "negative-count.bin", struct.pack("<i3f", -1, 0, 0, 1))
write("vertexFile", "huge-count.bin", struct.pack("<i3f", 0x7FFFFFFF, 0, 0, 1))

# ---- World Magnetic Model coefficient files ----
write("magneticModel", "seed.cof",
      "    2025.0            WMM-2025     11/13/2024\n"
      "  1  0   -29351.8        0.0       12.0        0.0\n"
      "  1  1    -1410.8     4545.4        9.7      -21.5\n"
      "999999999999999999999999999999999999999999999999\n")
# Degree 99998: arrays of five billion terms and an index past int.
write("magneticModel", "huge-degree.cof", "2025.0 WMM\n99998 0 1 2 3 4\n9999\n")
write("magneticModel", "huge-degree-header.cof", "% ModelName: X\n% Epoch: 2025.0\nM,70000,1,1,2,3,4\n")


# ---- exoplanet databases ----
COLUMNS = ("position_x real, position_y real, position_z real, distanceKnown integer, mass_m_J real, "
           "radius_r_J real, orbitalPeriod_d real, semiMajorAxis_au real, eccentricity real, inclination_deg real, "
           "detectionType text, perihelionTime_JD real, name text, discoveryDate text, "
           "exoplanetEncyclopediaLink text, exoplanetDataExplorerLink text, msini_m_J real, temperature real, "
           "properName text")
ROW = (1.0, 2.0, 3.0, 1, 0.5, 1.1, 3.5, 0.05, 0.0, 88.0, "Transit", 2450000.5, "51 Peg b", "1995", "", "", 0.46,
       1200.0, "Dimidium")


def database(name, statements, rows=()):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "x.db")
        db = sqlite3.connect(path)
        for s in statements:
            db.execute(s)
        for r in rows:
            db.execute("insert into exoplanets values (" + ",".join("?" * len(r)) + ")", r)
        db.commit()
        db.execute("vacuum")
        db.close()
        with open(path, "rb") as f:
            write("exoplanetDatabase", name, f.read())


database("seed-one-planet.db", ["create table exoplanets (" + COLUMNS + ")"], [ROW])
database("empty-table.db", ["create table exoplanets (" + COLUMNS + ")"])
database("infinite-position.db", ["create table exoplanets (" + COLUMNS + ")"], [(9e999,) + ROW[1:]])
# "exoplanets" as a view that recurses without end: it hung the main thread and ate memory.
database("recursive-view.db", [
    "create view exoplanets as with recursive r(n) as (select 1 union all select n + 1 from r) select "
    "n as position_x, n as position_y, n as position_z, 1 as distanceKnown, 0 as mass_m_J, 0 as radius_r_J, "
    "0 as orbitalPeriod_d, 0 as semiMajorAxis_au, 0 as eccentricity, 0 as inclination_deg, '' as detectionType, "
    "0 as perihelionTime_JD, '' as name, '' as discoveryDate, '' as exoplanetEncyclopediaLink, "
    "'' as exoplanetDataExplorerLink, 0 as msini_m_J, 0 as temperature, '' as properName from r"])
write("exoplanetDatabase", "not-a-database.db", b"SQLite format 3\x00" + b"\xff" * 100)


# "name" generated at each reading as a text of almost a gigabyte, over 600 rows of a 28 KB file: one row's
# read allocated without end and the program aborted. The column is added after the rows, so making the
# file computes nothing.
def generated_names(name):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "x.db")
        db = sqlite3.connect(path)
        db.execute("create table exoplanets (" + COLUMNS.replace("name text, ", "seed integer, ") + ")")
        for n in range(600):
            db.execute("insert into exoplanets (position_x, position_y, position_z, distanceKnown, seed) "
                       "values (1, 2, 3, 1, ?)", (n,))
        db.commit()
        db.execute("alter table exoplanets add column name text generated always as "
                   "(printf('%.*c', 900000000 + seed, 'x')) virtual")
        db.commit()
        db.close()
        with open(path, "rb") as f:
            write("exoplanetDatabase", name, f.read())


generated_names("generated-enormous-names.db")
