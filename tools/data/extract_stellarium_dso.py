#!/usr/bin/env python3
"""Extracts two small tables of facts from the deep-sky catalogue of Debian's stellarium-data 0.22.2-1 into
tools/data/sources/stellarium-dso/, which make_dso_catalog.py reads:
  caldwell.csv   Caldwell number -> NGC or IC designation (facts of the Caldwell catalogue, P. Moore 1995);
  distances.csv  NGC or IC designation -> distance in kiloparsecs, where the catalogue gives one.

Source: /usr/share/stellarium/nebulae/default/catalog.dat of stellarium-data 0.22.2-1 (install the package,
or `apt-get download stellarium-data` and `dpkg-deb -x`; pass the file's path as the first argument).

The file is a gzip-compressed Qt data stream (big-endian): two strings (format version, edition), then
one record per object: id (uint32), RA, Dec, B and V magnitudes (doubles), type (uint32), morphology
(string), major and minor axes (doubles), orientation (uint32), redshift and its error, parallax and its
error, distance and its error (doubles), then the catalogue numbers NGC, IC, M, C (uint32) and further
designations. Records are found by their consecutive ids.
"""
import gzip
import hashlib
import math
import os
import struct
import sys

SOURCE_SHA256 = "5fc2012a3ee7ae37525496dbf95a4e5f6d3429b38b8f491e317f7df721cbc5f3"
DEFAULT_SOURCE = "/usr/share/stellarium/nebulae/default/catalog.dat"
OUTPUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sources", "stellarium-dso")


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    raw = open(path, "rb").read()
    if hashlib.sha256(raw).hexdigest() != SOURCE_SHA256:
        sys.exit(f"{path}: checksum mismatch")
    b = gzip.decompress(raw)
    pos = 0

    def u32():
        nonlocal pos
        v = struct.unpack_from(">I", b, pos)[0]
        pos += 4
        return v

    def dbl():
        nonlocal pos
        v = struct.unpack_from(">d", b, pos)[0]
        pos += 8
        return v

    def qstring():
        nonlocal pos
        n = u32()
        if n == 0xFFFFFFFF:
            return None
        s = b[pos:pos + n].decode("utf-16-be")
        pos += n
        return s

    qstring(), qstring()
    rows, distances = [], []
    k = 1
    while pos < len(b):
        if u32() != k:
            sys.exit(f"record {k}: lost the record structure")
        for _ in range(4):
            dbl()
        u32()
        qstring()
        dbl(), dbl()
        u32()
        _z, _z_err, _plx, _plx_err, dist, _dist_err = (dbl() for _ in range(6))
        ngc, ic, _m, c = u32(), u32(), u32(), u32()
        name = f"NGC {ngc}" if ngc else (f"IC {ic}" if ic else "")
        if c:
            rows.append((c, name))
        if name and dist > 0:
            distances.append((name, dist))
        # The next record starts at id k+1 followed by a plausible position and magnitudes.
        target = struct.pack(">I", k + 1)
        p = pos
        while True:
            p = b.find(target, p)
            if p < 0 or p + 40 > len(b):
                p = -1
                break
            ra, dec, bm, vm = struct.unpack_from(">dddd", b, p + 4)
            kind = struct.unpack_from(">I", b, p + 36)[0]
            if (0 <= ra <= 2 * math.pi and abs(dec) <= math.pi / 2 and -5 < bm < 100 and -5 < vm < 100
                    and kind < 64 and not (ra == 0 and dec == 0) and not (bm == 0 and vm == 0)):
                break
            p += 1
        if p < 0:
            break
        pos = p
        k += 1
    rows.sort()
    os.makedirs(OUTPUT_DIR, exist_ok=True)
    with open(os.path.join(OUTPUT_DIR, "caldwell.csv"), "w") as out:
        out.write("# Caldwell number, NGC or IC designation (empty: neither)\n")
        out.write("# Extracted by tools/data/extract_stellarium_dso.py from stellarium-data 0.22.2-1\n")
        for c, name in rows:
            out.write(f"{c},{name}\n")
    seen = {}
    for name, dist in distances:
        seen.setdefault(name, dist)
    with open(os.path.join(OUTPUT_DIR, "distances.csv"), "w") as out:
        out.write("# NGC or IC designation, distance in kiloparsecs\n")
        out.write("# Extracted by tools/data/extract_stellarium_dso.py from stellarium-data 0.22.2-1\n")
        for name in sorted(seen, key=lambda n: (n.split()[0], int(n.split()[1]))):
            out.write(f"{name},{seen[name]:.6g}\n")
    print(f"{OUTPUT_DIR}: {len(rows)} Caldwell rows, {len(seen)} distances")


if __name__ == "__main__":
    main()
