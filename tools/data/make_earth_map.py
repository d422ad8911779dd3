#!/usr/bin/env python3
"""Writes resources/earthMap.jpg, the equirectangular Earth day map (2048 x 1024, longitude -180..180
left to right, latitude +90 at the top) used by the ground track and the world map.

Source: NASA's "Blue Marble Next Generation" map (NASA Earth Observatory, public domain) as carried
by Debian's marble-qt-data 4:22.12.3-1 (maps/earth/bluemarble/bluemarble.jpg, 2700 x 1350).

Regenerate with (needs python3-pil):
  apt-get download marble-qt-data && dpkg -x marble-qt-data_*.deb /tmp/marble
  python3 tools/data/make_earth_map.py /tmp/marble
"""
import hashlib
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")

SOURCE = "usr/share/marble/data/maps/earth/bluemarble/bluemarble.jpg"
SOURCE_SHA256 = "66992f97214d76aa2572050d4993d399ad193e0efa429fdb9975a51ba04bff52"
SIZE = (2048, 1024)


def checked_path(root, relative, sha256):
    path = os.path.join(root, relative)
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if digest != sha256:
        sys.exit(f"{relative}: sha256 {digest} differs from the pinned {sha256}")
    return path


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    image = Image.open(checked_path(sys.argv[1], SOURCE, SOURCE_SHA256)).convert("RGB")
    image = image.resize(SIZE, Image.LANCZOS)
    out = os.path.join(RESOURCES, "earthMap.jpg")
    image.save(out, "JPEG", quality=85, optimize=True, progressive=False)
    print(f"wrote {out} ({os.path.getsize(out)} bytes)")


if __name__ == "__main__":
    main()
