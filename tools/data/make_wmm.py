#!/usr/bin/env python3
"""Generates resources/WMM.COF, the World Magnetic Model 2025 coefficients in NOAA's published
coefficient-file format.

Source: the WMM-2025 Gauss coefficients as carried in the npm package geomagnetism 0.2.0
(Apache-2.0; tarball sha256 6830c6de61373bd6a9d1d8f78af32c45606c4e4ae14991f742f0ab0de747ce27),
copied to tools/data/sources/geomagnetism/wmm-2025.json. The model itself is NOAA NCEI / British
Geological Survey work in the public domain.
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sources", "geomagnetism", "wmm-2025.json")
SOURCE_SHA256 = "dbe6da60dbd74b846a4dd3988a8060eb95cf121791ba24dc864da96cbabdda43"
OUTPUT = os.path.join(HERE, "..", "..", "resources", "WMM.COF")


def main():
    raw = open(SOURCE, "rb").read()
    if hashlib.sha256(raw).hexdigest() != SOURCE_SHA256:
        sys.exit("wmm-2025.json checksum mismatch")
    d = json.loads(raw)
    g, h = d["main_field_coeff_g"], d["main_field_coeff_h"]
    gd, hd = d["secular_var_coeff_g"], d["secular_var_coeff_h"]
    n_max = d["n_max"]
    if len(g) != (n_max + 1) * (n_max + 2) // 2:
        sys.exit("unexpected number of coefficients")
    lines = [f"    {float(d['epoch']):.1f}            {d['name']}     11/13/2024"]
    for n in range(1, n_max + 1):
        for m in range(0, n + 1):
            i = m + n * (n + 1) // 2
            lines.append(f"{n:3d}{m:3d}{g[i]:11.1f}{h[i]:11.1f}{gd[i]:11.1f}{hd[i]:11.1f}")
    lines.append("9" * 48)
    lines.append("9" * 48)
    with open(OUTPUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} lines to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
