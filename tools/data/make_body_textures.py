#!/usr/bin/env python3
"""Writes the pictures of the planet and moon models named in body_models.py:

  resources/<body>Cube.jpg        cube maps of the bodies with a map (six square faces stacked
                                  vertically, +X, -X, +Y, -Y, +Z, -Z; the texture loader flips each face
                                  so that its bottom row becomes texture row 0, and the faces follow
                                  the OpenGL cube-map directions in the body's frame: x towards the
                                  prime meridian, z towards the north pole)
  resources/<body>Cube.png        plain maps (a uniform colour from the body's colour and albedo)
  resources/textures/<body>Atmosphere.png, saturnRings.png
                                  radial profiles of the atmosphere and ring discs: the top row is
                                  the disc's centre, the bottom row its rim
  resources/images/thumb-<id>.png list thumbnails of the planets and the Moon: the lit globe seen at a
                                  phase angle of 40 degrees (Saturn with its rings)

Regenerate with (needs python3-numpy and python3-pil):
  apt-get download marble-qt-data stellarium-data
  dpkg -x marble-qt-data_*.deb /tmp/marble && dpkg -x stellarium-data_0.22.2-1_all.deb /tmp/stellarium
  python3 tools/data/make_body_textures.py /tmp/marble /tmp/stellarium
"""
import hashlib
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import body_models as bm  # noqa: E402
from make_sky_backgrounds import bilinear  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
THUMB_SIZE = 192  # 96 points at scale 2
THUMBS = {"p1": "mercury", "p2": "venus", "p3": "earth", "p4": "mars", "p5": "jupiter", "p6": "saturn",
          "p7": "uranus", "p8": "neptune", "p9": "pluto", "m301": "moon"}

ROOTS = {}


def read_source(source, sha256):
    package, relative = source.split(":", 1)
    path = os.path.join(ROOTS[package], relative)
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    if digest != sha256:
        sys.exit(f"{relative}: sha256 {digest} differs from the pinned {sha256}")
    return Image.open(path)


def sample_map(image, directions):
    """Bilinear sample of an equirectangular map (h, w, c floats) at unit body-frame directions."""
    h, w = image.shape[:2]
    lon = np.arctan2(directions[..., 1], directions[..., 0])
    lat = np.arcsin(np.clip(directions[..., 2], -1, 1))
    fx = (lon / (2 * np.pi) + 0.5) * w - 0.5
    fy = (0.5 - lat / np.pi) * h - 0.5
    return bilinear(image, fx, fy)


def cube_directions(size):
    """Unit directions of the six faces stacked vertically, as the picture is laid out: (6 size, size, 3)."""
    c = (np.arange(size) + 0.5) / size
    row, col = np.meshgrid(c, c, indexing="ij")
    sc = 2 * col - 1
    tc = 2 * (1 - row) - 1  # the loader flips each face: the picture's bottom row is t = 0
    one = np.ones_like(sc)
    faces = [
        np.stack([one, -tc, -sc], -1), np.stack([-one, -tc, sc], -1),
        np.stack([sc, one, tc], -1), np.stack([sc, -one, -tc], -1),
        np.stack([sc, -tc, one], -1), np.stack([-sc, -tc, -one], -1),
    ]
    d = np.concatenate(faces, axis=0)
    return d / np.linalg.norm(d, axis=-1, keepdims=True)


def plain_colour(body):
    colour, albedo = bm.PLAIN[body]
    level = min((albedo / 0.7) ** 0.5, 1.0) * 0.92
    c = np.array(colour) / max(colour)
    return np.clip(c * level * 255, 0, 255)


def surface(body):
    """Equirectangular map of the body (floats 0..255, RGB) or None for a plain body."""
    if body not in bm.MAPS:
        return None
    source, sha, _ = bm.MAPS[body]
    rgb = np.asarray(read_source(source, sha).convert("RGB"), dtype=np.float64)
    if body == "earthNight":
        # Only the lights: the source's dark blue land and sea are taken away, the lights kept warm.
        lights = np.clip((np.minimum(rgb[..., 0], rgb[..., 1]) - 50) / 160, 0, 1) ** 0.8
        rgb = lights[..., None] * np.array([255, 214, 150])
    return rgb


def write_cube(body, written):
    name = bm.surface_name(body)
    if body in bm.MAPS:
        size = bm.MAPS[body][2]
        rgb = sample_map(surface(body), cube_directions(size))
        path = os.path.join(RESOURCES, name + ".jpg")
        Image.fromarray(np.round(np.clip(rgb, 0, 255)).astype(np.uint8)).save(path, "JPEG", quality=88,
                                                                              optimize=True)
    else:
        rgb = np.broadcast_to(plain_colour(body), (24, 4, 3))
        path = os.path.join(RESOURCES, name + ".png")
        Image.fromarray(np.round(rgb).astype(np.uint8)).save(path, optimize=True)
    written.append(path)


def write_radial(name, rgba_rows, written):
    """A 4-pixel-wide radial strip: row 0 (top) is the disc's centre, the last row its rim."""
    strip = np.repeat(rgba_rows[:, None, :], 4, axis=1)
    path = os.path.join(RESOURCES, "textures", name + ".png")
    Image.fromarray(np.round(np.clip(strip, 0, 255)).astype(np.uint8), "RGBA").save(path, optimize=True)
    written.append(path)


def atmosphere_rows(body, rows=256):
    thickness, colour = bm.ATMOSPHERES[body]
    radius = 6378.0 if body == "earth" else {"venus": 6051.8, "mars": 3396.2, "titan": 2575.0}[body]
    limb = radius / (radius + thickness)  # the body's limb on the atmosphere's disc (far view)
    r = (np.arange(rows) + 0.5) / rows
    inside = np.clip((r - 0.6 * limb) / (0.4 * limb), 0, 1) ** 3  # brightening towards the limb
    outside = np.clip((1 - r) / (1 - limb), 0, 1) ** 1.5          # fading out above it
    glow = np.where(r < limb, inside, outside)
    out = np.zeros((rows, 4))
    out[:, :3] = np.array(colour) * 255 * glow[:, None]
    out[:, 3] = 255 * glow
    return out


def ring_rows(rows=512):
    source, sha = bm.SATURN_RINGS
    profile = np.asarray(read_source(source, sha).convert("RGBA"), dtype=np.float64)[0]  # (256, 4)
    r = (np.arange(rows) + 0.5) / rows * bm.SATURN_RING_OUTER_KM
    f = (r - bm.SATURN_RING_INNER_KM) / (bm.SATURN_RING_OUTER_KM - bm.SATURN_RING_INNER_KM)
    x = f * profile.shape[0] - 0.5
    out = np.stack([np.interp(x, np.arange(profile.shape[0]), profile[:, k]) for k in range(4)], -1)
    out[(f < 0) | (f > 1)] = 0
    return out


def globe(body, size, with_rings=False):
    """Thumbnail: the lit globe seen from the equator plane, lit from 40 degrees to the left."""
    c = (np.arange(size) + 0.5) / size * 2 - 1
    y, x = np.meshgrid(-c, c, indexing="ij")
    scale = 0.62 if with_rings else 0.94
    px, py = x / scale, y / scale
    rr = px * px + py * py
    on = rr < 1
    pz = np.sqrt(np.clip(1 - rr, 0, 1))
    # Viewer on the body's +x axis rotated by 30 degrees of longitude; north up.
    lon0 = np.radians(30.0)
    view = np.array([np.cos(lon0), np.sin(lon0), 0.0])
    right = np.array([-np.sin(lon0), np.cos(lon0), 0.0])
    up = np.array([0.0, 0.0, 1.0])
    tilt = np.radians(-20.0) if with_rings else 0.0  # Saturn's pole tipped towards the viewer
    up_t = up * np.cos(tilt) + view * np.sin(tilt)
    view_t = view * np.cos(tilt) - up * np.sin(tilt)
    d = px[..., None] * right + py[..., None] * up_t + pz[..., None] * view_t
    phase = np.radians(40.0)
    light = view_t * np.cos(phase) - right * np.sin(phase)
    lit = np.clip(d @ light, 0, 1) ** 0.8
    m = surface(body)
    base = sample_map(m, d) if m is not None else np.broadcast_to(plain_colour(body), d.shape)
    rgb = base * (0.06 + 0.94 * lit[..., None])
    alpha = np.clip((1 - np.sqrt(rr)) * size * scale / 2 + 0.5, 0, 1)  # antialiased rim
    out = np.zeros((size, size, 4))
    out[..., :3] = rgb * alpha[..., None]
    out[..., 3] = alpha * 255
    if with_rings:
        # Ring plane: body z = 0. Ray from the pixel along -view_t hits it where the z component is 0.
        origin_z = px * right[2] + py * up_t[2]
        t_hit = origin_z / (-view_t[2])
        hit = (px[..., None] * right + py[..., None] * up_t) - t_hit[..., None] * view_t
        radius_km = np.linalg.norm(hit, axis=-1) * 60268.0
        rows = ring_rows()
        f = np.clip(radius_km / bm.SATURN_RING_OUTER_KM * rows.shape[0] - 0.5, 0, rows.shape[0] - 1)
        ring = np.stack([np.interp(f, np.arange(rows.shape[0]), rows[:, k]) for k in range(4)], -1)
        ring_alpha = ring[..., 3:4] / 255 * 0.9
        in_front = (t_hit < 0) | ~on  # the ring lies between the body and the viewer, or beside it
        ring_rgb = ring[..., :3] * (0.35 + 0.65 * abs(light[2]) * 3).clip(0, 1)
        blended = out[..., :3] * (1 - ring_alpha) + ring_rgb * ring_alpha
        a_blend = np.maximum(out[..., 3:4], ring_alpha * 255)
        # Behind the body the ring is hidden.
        mask = in_front[..., None]
        out[..., :3] = np.where(mask, blended, out[..., :3])
        out[..., 3:4] = np.where(mask, a_blend, out[..., 3:4])
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ROOTS["marble"], ROOTS["stellarium"] = sys.argv[1], sys.argv[2]
    written = []
    for body in list(bm.MAPS) + list(bm.PLAIN):
        write_cube(body, written)
    for body in bm.ATMOSPHERES:
        write_radial(body + "Atmosphere", atmosphere_rows(body), written)
    write_radial("saturnRings", ring_rows(), written)
    for uid, body in THUMBS.items():
        picture = globe(body, THUMB_SIZE, with_rings=(body == "saturn"))
        path = os.path.join(RESOURCES, "images", f"thumb-{uid}.png")
        Image.fromarray(np.round(np.clip(picture, 0, 255)).astype(np.uint8), "RGBA").save(path, optimize=True)
        written.append(path)
    total = sum(os.path.getsize(p) for p in written)
    print(f"wrote {len(written)} files, {total} bytes")


if __name__ == "__main__":
    main()
