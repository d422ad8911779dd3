#!/usr/bin/env python3
"""Writes the two sky backgrounds of resources/textures/, both in the skybox's six-column layout:

  milkyWay.jpg  the Milky Way in the galactic frame (box x towards the galactic centre, z towards the
                north galactic pole), reprojected from Axel Mellinger's all-sky panorama as carried by
                Debian's stellarium-data 0.22.2-1 (textures/milkyway.png, equirectangular in J2000
                equatorial coordinates, right ascension 6h at the left edge and decreasing to the right)
  horizon.png   our own ground in the horizon frame (box z towards the zenith): an opaque dark ground
                below 0 degrees of altitude with a soft edge, transparent sky above

The layout (see src/render/SkyboxRenderer.h): six square columns, in order the box faces +X, -X, +Y,
-Y, +Z, -Z. In column f, picture column s (0..1 from the left) and picture row t (0..1 from the TOP
row, which the texture loader stores as row 0 and the box samples at the bottom of the face) lie in
the direction normal_f * 0.5 + right_f * (s - 0.5) + up_f * (t - 0.5).

Brightness: the panorama's sky floor is taken away and the rest scaled to MILKY_WAY_GAIN, so the Milky
Way stays a soft glow behind the stars. The ground colour is a dark grey-green.

Regenerate with (needs python3-numpy and python3-pil):
  apt-get download stellarium-data && dpkg -x stellarium-data_0.22.2-1_all.deb /tmp/stellarium
  python3 tools/data/make_sky_backgrounds.py /tmp/stellarium
"""
import hashlib
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "..", "..", "resources", "textures")

PANORAMA = "usr/share/stellarium/textures/milkyway.png"
PANORAMA_SHA256 = "81253a296a12b327d586a52731cd7427b02ae707c9120579a54785c12fb011eb"
PANORAMA_RA_AT_LEFT_DEG = 90.0  # fitted: the galactic plane is the panorama's brightest band

MILKY_WAY_FACE = 512
MILKY_WAY_FLOOR = 5.0      # 8-bit level of the panorama's empty sky, taken away
MILKY_WAY_GAIN = 0.6       # the brightest part of the band ends near 150 of 255
HORIZON_FACE = 256
GROUND_RGB = (16, 19, 15)
EDGE_DEG = 1.5             # the ground fades out between -EDGE_DEG and +EDGE_DEG of altitude

# Outward normal, then the picture's right and up, of each face (box frame).
FACES = [
    ((1, 0, 0), (0, -1, 0), (0, 0, 1)),
    ((-1, 0, 0), (0, 1, 0), (0, 0, 1)),
    ((0, 1, 0), (1, 0, 0), (0, 0, 1)),
    ((0, -1, 0), (-1, 0, 0), (0, 0, 1)),
    ((0, 0, 1), (-1, 0, 0), (0, 1, 0)),
    ((0, 0, -1), (1, 0, 0), (0, 1, 0)),
]


def checked(root, relative, sha256):
    path = os.path.join(root, relative)
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    if digest != sha256:
        sys.exit(f"{relative}: sha256 {digest} differs from the pinned {sha256}")
    return path


def box_directions(size):
    """Unit directions (box frame) of every pixel of the six-column picture: array (size, 6*size, 3)."""
    coords = (np.arange(size) + 0.5) / size
    t, s = np.meshgrid(coords, coords, indexing="ij")  # t: row from the top, s: column from the left
    columns = []
    for normal, right, up in FACES:
        n, r, u = (np.array(v, dtype=np.float64) for v in (normal, right, up))
        d = n * 0.5 + r * (s[..., None] - 0.5) + u * (t[..., None] - 0.5)
        columns.append(d / np.linalg.norm(d, axis=-1, keepdims=True))
    return np.concatenate(columns, axis=1)


def unit(ra_deg, dec_deg):
    ra, dec = np.radians(ra_deg), np.radians(dec_deg)
    return np.array([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)])


def galactic_to_equatorial():
    """Columns: the galactic x (centre), y and z (north pole) axes in J2000 equatorial coordinates."""
    z = unit(192.85948, 27.12825)
    c = unit(266.40510, -28.93617)
    x = c - z * np.dot(c, z)
    x /= np.linalg.norm(x)
    return np.stack([x, np.cross(z, x), z], axis=1)


def bilinear(image, fx, fy):
    """Samples image (h, w, c) at fractional pixel coordinates, wrapping in x and clamping in y."""
    h, w = image.shape[:2]
    x0 = np.floor(fx).astype(int)
    y0 = np.clip(np.floor(fy).astype(int), 0, h - 1)
    y1 = np.clip(y0 + 1, 0, h - 1)
    ax = (fx - np.floor(fx))[..., None]
    ay = np.clip(fy - np.floor(fy), 0, 1)[..., None]
    x1 = (x0 + 1) % w
    x0 %= w
    top = image[y0, x0] * (1 - ax) + image[y0, x1] * ax
    bottom = image[y1, x0] * (1 - ax) + image[y1, x1] * ax
    return top * (1 - ay) + bottom * ay


def milky_way(root):
    panorama = np.asarray(Image.open(checked(root, PANORAMA, PANORAMA_SHA256)).convert("RGB"), dtype=np.float64)
    h, w = panorama.shape[:2]
    d = box_directions(MILKY_WAY_FACE) @ galactic_to_equatorial().T
    ra = np.degrees(np.arctan2(d[..., 1], d[..., 0]))
    dec = np.degrees(np.arcsin(np.clip(d[..., 2], -1, 1)))
    fx = ((PANORAMA_RA_AT_LEFT_DEG - ra) / 360.0 % 1.0) * w - 0.5
    fy = (90.0 - dec) / 180.0 * h - 0.5
    rgb = bilinear(panorama, fx, fy)
    rgb = np.clip((rgb - MILKY_WAY_FLOOR) * MILKY_WAY_GAIN, 0, 255)
    out = os.path.join(TEXTURES, "milkyWay.jpg")
    Image.fromarray(np.round(rgb).astype(np.uint8)).save(out, "JPEG", quality=85, optimize=True)
    return out


def horizon():
    d = box_directions(HORIZON_FACE)
    altitude = np.degrees(np.arcsin(np.clip(d[..., 2], -1, 1)))
    x = np.clip((EDGE_DEG - altitude) / (2 * EDGE_DEG), 0, 1)
    alpha = x * x * (3 - 2 * x)  # smoothstep: 0 above +EDGE_DEG, 1 below -EDGE_DEG
    rgba = np.zeros(d.shape[:2] + (4,), dtype=np.uint8)
    rgba[..., :3] = GROUND_RGB
    rgba[..., 3] = np.round(alpha * 255).astype(np.uint8)
    out = os.path.join(TEXTURES, "horizon.png")
    Image.fromarray(rgba, "RGBA").save(out, optimize=True)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for path in (milky_way(sys.argv[1]), horizon()):
        print(f"wrote {path} ({os.path.getsize(path)} bytes)")


if __name__ == "__main__":
    main()
