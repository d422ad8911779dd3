#!/usr/bin/env python3
"""Generates resources/satellites.json, the built-in satellite file ({"version": 3, "satellites": [...]}).

Source: the two-line element sets shipped in Debian's gpredict package (version 2.3-72-gc596101-3),
/usr/share/gpredict/data/satdata/satellites.dat: 979 satellites with element sets of January 2018,
as published by CelesTrak from the US Space Force (NORAD) catalogue. Only the facts are used: name,
catalogue number, international designator and the two lines.

Each satellite becomes a record with an SGP4 orbit around the Earth (parentId "p3", line1, line2),
data {norad, cospar}, the uniqueId
"t" + the international designator ("t1998-067A": identifiers starting with t resolve satellites by
designator) and a diffuse-sphere brightness without a size (the source has no magnitudes). Satellites
without an international designator are left out.

Such old element sets are dropped by the satellite feed's 28-day filter, so this copy serves only as
the file of last resort; the feed replaces it with current element sets on the first download.

Usage: make_satellites.py [gpredict satdata folder]
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "..", "resources", "satellites.json")
SOURCE_SHA256 = "37fa82b8645c5602fd3894e6dfade7cc547512fe9ffeb0b95436c451c4316ca7"


def cospar(line1):
    field = line1[9:17].strip()
    if len(field) < 6 or not field[:5].isdigit():
        return None
    yy = int(field[:2])
    year = 2000 + yy if yy < 57 else 1900 + yy
    return f"{year}-{field[2:5]}{field[5:]}"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/gpredict/data/satdata"
    raw = open(os.path.join(folder, "satellites.dat"), "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != SOURCE_SHA256:
        sys.exit(f"satellites.dat: checksum mismatch {digest}")

    entries, current = [], None
    for line in raw.decode("utf-8").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = {"norad": int(line[1:-1])}
            entries.append(current)
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current[key] = value

    records, seen = [], set()
    for e in sorted(entries, key=lambda e: e["norad"]):
        line1, line2 = e.get("TLE1", ""), e.get("TLE2", "")
        designator = cospar(line1)
        if not designator or len(line1) != 69 or len(line2) != 69 or designator in seen:
            continue
        seen.add(designator)
        records.append({
            "keywords": ["satellite"],
            "names": {"common": {"default": e.get("NAME", str(e["norad"]))}, "uniqueId": "t" + designator},
            "data": {"norad": e["norad"], "cospar": designator},
            "orbit": {"className": "OrbitSGP4", "parentId": "p3", "line1": line1, "line2": line2},
            "brightness": {"model": "sphere"},
            "wikilinks": {},
        })
    with open(OUTPUT, "w") as f:
        json.dump({"version": 3, "satellites": records}, f, separators=(",", ":"))
        f.write("\n")
    print(f"satellites.json: {len(records)} satellites")


if __name__ == "__main__":
    main()
