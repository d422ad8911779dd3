#!/usr/bin/env python3
"""Writes the pictures of the planet and moon models named in body_models.py:

  resources/<body>Cube.jpg        cube maps of the bodies with a map (six square faces stacked
                                  vertically, +X, -X, +Y, -Y, +Z, -Z; the texture loader flips each face
                                  so that its bottom row becomes texture row 0, and the faces follow
                                  the OpenGL cube-map directions in the body's frame: x towards the
                                  prime meridian, z towards the north pole)
  resources/<body>Cube.png        plain maps (a uniform colour from the body's colour and albedo)
  resources/jupiterCube.jpg       Jupiter drawn from its belts, zones and Great Red Spot (see JUPITER_BANDS)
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


# Jupiter has no redistributable map at hand, so its cloud bands are drawn from their mean planetographic
# latitudes and usual colours as tabulated in J. H. Rogers, "The Giant Planet Jupiter" (Cambridge
# University Press, 1995): the edges of the belts (B) and zones (Z) in degrees and the colour between
# them, from south to north. The picture is this project's own; only the facts come from the book.
JUPITER_BANDS = [
    (-90.0, (196, 188, 174)),   # S. temperate and polar regions (greyer towards the pole, below)
    (-41.0, (180, 162, 142)),   # SSTB
    (-36.0, (226, 216, 198)),   # STZ
    (-30.0, (184, 148, 118)),   # STB
    (-26.0, (242, 232, 212)),   # STrZ (the Great Red Spot sits here)
    (-20.0, (186, 138, 100)),   # SEB south component
    (-16.0, (204, 164, 128)),   # SEB zone, the belt's lighter middle
    (-11.0, (180, 130, 94)),    # SEB north component
    (-7.0, (236, 222, 194)),    # EZ
    (-1.5, (226, 208, 178)),    # equatorial band, faint
    (1.5, (236, 222, 194)),     # EZ
    (7.0, (174, 124, 88)),      # NEB, the darkest belt
    (18.0, (242, 232, 212)),    # NTrZ
    (24.0, (188, 148, 116)),    # NTB
    (28.0, (228, 218, 198)),    # NTZ
    (35.0, (182, 160, 136)),    # NNTB
    (39.0, (200, 192, 178)),    # N. temperate and polar regions
]
JUPITER_POLAR = (124, 130, 142)  # the polar regions' grey-blue, reached gradually from 40 to 75 degrees
JUPITER_B_OVER_A = 66854.0 / 71492.0  # polar over equatorial radius
# The Great Red Spot: about 22 degrees south, some 12 degrees of longitude long and 9 of latitude wide,
# drawn at longitude 50 W; its pale hollow in the SEB's south edge around it.
JUPITER_GRS = (-22.0, -50.0, 6.0, 4.5)  # latitude, east longitude, half-length, half-width (degrees)
JUPITER_GRS_COLOUR = (210, 124, 92)
# Small white ovals: (latitude, east longitude, half-length, half-width), the string south of the STB.
JUPITER_OVALS = [(-33.0, 40.0, 3.5, 2.5), (-41.0, -150.0, 2.0, 1.5), (-41.0, -110.0, 2.0, 1.5),
                 (-41.0, -70.0, 2.0, 1.5), (-41.0, 110.0, 2.0, 1.5), (-41.0, 160.0, 2.0, 1.5)]
JUPITER_SEED = 5  # the turbulence is the same on every run
JUPITER_FACE = 512


def smooth_noise(rng, h, w, rows, cols):
    """Value noise on an h x w equirectangular grid: random values on rows x cols cells, bilinearly
    interpolated, wrapping in longitude; mean 0, roughly unit spread."""
    grid = rng.standard_normal((rows + 1, cols, 1))
    fy = (np.arange(h) + 0.5) / h * rows
    fx = (np.arange(w) + 0.5) / w * cols
    gy, gx = np.meshgrid(fy, fx, indexing="ij")
    return bilinear(grid, gx, gy)[..., 0]


def soft_step(x):
    x = np.clip(x, 0, 1)
    return x * x * (3 - 2 * x)


def jupiter_map(h=1024):
    """Equirectangular picture of Jupiter's clouds (h, 2h, 3 floats). The rows are the latitudes of the
    unit sphere that the spheroid model is scaled from, so each band is placed at its planetographic
    latitude on the flattened globe."""
    w = 2 * h
    rng = np.random.RandomState(JUPITER_SEED)
    beta = np.radians(90 - (np.arange(h) + 0.5) / h * 180)
    lat_g = np.degrees(np.arctan2(np.tan(beta), JUPITER_B_OVER_A))[:, None] * np.ones((1, w))
    lon = ((np.arange(w) + 0.5) / w * 360 - 180)[None, :] * np.ones((h, 1))
    calm = np.cos(np.radians(lat_g)) ** 2  # less turbulence towards the poles, where longitudes crowd
    # Wavy band edges: the latitude each pixel takes its band colour from is shifted a little.
    shift = (0.9 * smooth_noise(rng, h, w, 60, 18) + 0.45 * smooth_noise(rng, h, w, 180, 60)) * calm
    # The band profile, edges softened by a Gaussian of 0.8 degrees.
    grid = np.arange(-90, 90.001, 0.05)
    edges = np.array([b[0] for b in JUPITER_BANDS])
    colours = np.array([b[1] for b in JUPITER_BANDS], dtype=np.float64)
    profile = colours[np.searchsorted(edges, grid, side="right") - 1]
    kernel = np.exp(-0.5 * (np.arange(-60, 61) * 0.05 / 0.8) ** 2)
    kernel /= kernel.sum()
    padded = np.pad(profile, ((60, 60), (0, 0)), mode="edge")
    profile = np.stack([np.convolve(padded[:, k], kernel, mode="valid") for k in range(3)], -1)
    src = np.clip(lat_g + shift, -90, 90)
    rgb = np.stack([np.interp(src, grid, profile[:, k]) for k in range(3)], -1)
    polar = soft_step((np.abs(src) - 40) / 35)[..., None]
    rgb += (np.array(JUPITER_POLAR) - rgb) * polar
    # Streaks along the flow: long in longitude, thin in latitude, stronger in the darker belts.
    streaks = 0.6 * smooth_noise(rng, h, w, 360, 40) + 0.4 * smooth_noise(rng, h, w, 720, 120)
    darkness = np.clip((240 - rgb.mean(-1)) / 80, 0, 1)
    rgb *= (1 + (0.035 + 0.06 * darkness) * streaks * calm)[..., None]

    def oval(lat0, lon0, a, b):
        dlon = (lon - lon0 + 180) % 360 - 180
        return np.sqrt((dlon / a) ** 2 + ((lat_g - lat0) / b) ** 2)

    lat0, lon0, a, b = JUPITER_GRS
    r = oval(lat0, lon0, a, b)
    hollow = soft_step((1.6 - r) / 0.5) * (1 - soft_step((1.05 - r) / 0.1))
    rgb += (np.array([242, 232, 212]) - rgb) * (0.7 * hollow)[..., None]
    spot = 1 - soft_step((r - 0.8) / 0.25)
    core = 1 - 0.12 * soft_step((0.5 - r) / 0.5)  # the spot's middle a little paler
    grs = np.array(JUPITER_GRS_COLOUR) * (1 + 0.04 * streaks[..., None]) / core[..., None]
    rgb += (grs - rgb) * spot[..., None]
    for lat0, lon0, a, b in JUPITER_OVALS:
        white = 1 - soft_step((oval(lat0, lon0, a, b) - 0.7) / 0.35)
        rgb += (np.array([246, 240, 226]) - rgb) * (0.9 * white)[..., None]
    return np.clip(rgb, 0, 255)


def box_mean(values, radius):
    """Mean over a (2 radius + 1) square around each pixel, wrapping in x and clamping in y."""
    n = 2 * radius + 1
    padded = np.pad(values, ((radius, radius), (0, 0)), mode="edge")
    padded = np.concatenate([padded[:, -radius:], padded, padded[:, :radius]], axis=1)
    c = np.cumsum(np.cumsum(np.pad(padded, ((1, 0), (1, 0))), 0), 1)
    return (c[n:, n:] - c[:-n, n:] - c[n:, :-n] + c[:-n, :-n]) / (n * n)


def fill_gaps(rgb, max_lat=72.0, level=60.0, ratio=0.4):
    """The Moon mosaic's gaps (small patches far darker than their surroundings, with a pixel of margin
    for the compression's halo) filled in from their surroundings, growing inwards from the edge. Only
    below max_lat: nearer the poles the black is real shadow."""
    h = rgb.shape[0]
    lat = 90 - (np.arange(h) + 0.5) / h * 180
    lum = rgb.max(-1)
    gap = (lum < np.minimum(level, ratio * box_mean(lum, 7))) & (np.abs(lat) < max_lat)[:, None]
    grown = gap.copy()
    grown[1:] |= gap[:-1]
    grown[:-1] |= gap[1:]
    grown[:, 1:] |= gap[:, :-1]
    grown[:, :-1] |= gap[:, 1:]
    valid = (~grown).astype(np.float64)
    out = rgb * valid[..., None]
    while not valid.all():
        total = np.zeros_like(out)
        weight = np.zeros_like(valid)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                total += np.roll(np.roll(out * valid[..., None], dy, 0), dx, 1)
                weight += np.roll(np.roll(valid, dy, 0), dx, 1)
        reached = (valid == 0) & (weight > 0)
        out[reached] = total[reached] / weight[reached][:, None]
        valid[reached] = 1
    return out


def surface(body):
    """Equirectangular map of the body (floats 0..255, RGB) or None for a plain body."""
    if body == "jupiter":
        return jupiter_map()
    if body not in bm.MAPS:
        return None
    source, sha, _ = bm.MAPS[body]
    rgb = np.asarray(read_source(source, sha).convert("RGB"), dtype=np.float64)
    if body == "moon":
        rgb = fill_gaps(rgb)
    if body == "earthNight":
        # Only the lights: the source's dark blue land and sea are taken away, the lights kept warm.
        lights = np.clip((np.minimum(rgb[..., 0], rgb[..., 1]) - 50) / 160, 0, 1) ** 0.8
        rgb = lights[..., None] * np.array([255, 214, 150])
    return rgb


def write_cube(body, written):
    name = bm.surface_name(body)
    if body in bm.MAPS or body == "jupiter":
        size = JUPITER_FACE if body == "jupiter" else bm.MAPS[body][2]
        rgb = sample_map(surface(body), cube_directions(size))
        path = os.path.join(RESOURCES, name + ".jpg")
        Image.fromarray(np.round(np.clip(rgb, 0, 255)).astype(np.uint8)).save(path, "JPEG", quality=88,
                                                                              optimize=True)
    else:
        rgb = np.broadcast_to(plain_colour(body), (24, 4, 3))
        path = os.path.join(RESOURCES, name + ".png")
        Image.fromarray(np.round(rgb).astype(np.uint8)).save(path, optimize=True)
    # The loader takes a .png before a .jpg of the same name: a picture of the other kind left from an
    # earlier run would hide this one.
    other = os.path.splitext(path)[0] + (".png" if path.endswith(".jpg") else ".jpg")
    if os.path.exists(other):
        os.remove(other)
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
