#!/usr/bin/env python3
"""Draws the sprites, symbols and category thumbnails of the sky, all from formulas (no outside source):

  resources/textures/coma.png, ionTail.png, dustTail.png
        comet sprites; the tails run from their back end at the top row (behind the nucleus) to their
        far end at the bottom row, across from left to right
  resources/textures/meteorShowerStrong.png, meteorShowerWeak.png
        meteor radiants (white, tinted by the renderer), 96 x 96 for 48 points at scale 2
  resources/<type>SymbolTexture.png
        deep-sky type symbols (white on transparent, tinted by the renderer), stretched over the
        object's extent: globular cluster, open cluster, nebula, planetary nebula, galaxy, dark nebula
  resources/images/<name>.png
        category thumbnails for lists (192 x 192, 96 points at scale 2) and the Sun's thumbnail
        (thumb-s0.png, a limb-darkened disc)

Needs python3-numpy and python3-pil: python3 tools/data/make_sky_sprites.py
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
THUMB = 192
SUPER = 4  # supersampling of drawn symbols
RNG = np.random.default_rng(20)
written = []


def save(array, *parts):
    path = os.path.join(RESOURCES, *parts)
    Image.fromarray(np.round(np.clip(array, 0, 255)).astype(np.uint8), "RGBA").save(path, optimize=True)
    written.append(path)


def rgba(colour, intensity):
    """Additive sprite: colour times intensity, alpha the intensity."""
    out = np.zeros(intensity.shape + (4,))
    out[..., :3] = np.array(colour) * 255 * intensity[..., None]
    out[..., 3] = 255 * intensity
    return out


def grid(w, h):
    x = (np.arange(w) + 0.5) / w
    y = (np.arange(h) + 0.5) / h
    return np.meshgrid(x, y)


def smoothstep(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


# ---- comets ----

def coma():
    x, y = grid(128, 128)
    r = np.hypot(x - 0.5, y - 0.5) * 2
    i = np.exp(-(r / 0.22) ** 2) * 0.9 + np.exp(-r / 0.25) * 0.35
    i *= smoothstep(1.0, 0.8, r)
    save(rgba((0.80, 1.00, 0.90), np.clip(i, 0, 1)), "textures", "coma.png")


def tail(name, w, h, colour, spread, decay, start):
    """start: where the nucleus lies along the square (its share of the length from the back end)."""
    x, y = grid(w, h)  # y: 0 at the back end (top row), 1 at the far end
    along = np.clip((y - start) / (1 - start), 0, 1)
    width = 0.06 + spread * along
    across = np.exp(-((x - 0.5) / width) ** 2)
    length = smoothstep(start - 0.03, start + 0.01, y) * np.exp(-along / decay) * smoothstep(1.0, 0.85, y)
    streaks = 1 + 0.25 * np.sin((x - 0.5) / (width + 1e-3) * 9.0) if name == "ionTail" else 1
    save(rgba(colour, np.clip(across * length * streaks, 0, 1)), "textures", name + ".png")


# ---- meteor radiants ----

def radiant(name, rays, length, core):
    size = 96 * SUPER
    img = Image.new("L", (size, size), 0)
    d = ImageDraw.Draw(img)
    c = size / 2
    for k in range(rays):
        a = 2 * math.pi * k / rays + math.pi / rays
        r0, r1 = size * 0.12, size * length
        d.line([(c + r0 * math.cos(a), c + r0 * math.sin(a)), (c + r1 * math.cos(a), c + r1 * math.sin(a))],
               fill=255, width=int(size * 0.025))
    r = size * core
    d.ellipse([c - r, c - r, c + r, c + r], fill=255)
    a = np.asarray(img.resize((96, 96), Image.LANCZOS), dtype=np.float64) / 255
    out = np.ones((96, 96, 4)) * 255
    out[..., 3] = a * 255
    save(out, "textures", name + ".png")


# ---- deep-sky symbols ----

def symbol(name, draw):
    size = 128 * SUPER
    img = Image.new("L", (size, size), 0)
    draw(ImageDraw.Draw(img), size, int(size * 0.045))
    a = np.asarray(img.resize((128, 128), Image.LANCZOS), dtype=np.float64)
    out = np.ones((128, 128, 4)) * 255
    out[..., 3] = a
    save(out, name)


def circle(d, size, w, r=0.44):
    m = size * (0.5 - r)
    d.ellipse([m, m, size - m, size - m], outline=255, width=w)


def dashed_circle(d, size, w, dashes=12):
    m = size * 0.06
    for k in range(dashes):
        a0 = 360 * k / dashes
        d.arc([m, m, size - m, size - m], a0, a0 + 360 / dashes * 0.55, fill=255, width=w)


def globular(d, size, w):
    circle(d, size, w)
    c, r = size / 2, size * 0.44
    d.line([(c - r, c), (c + r, c)], fill=255, width=w)
    d.line([(c, c - r), (c, c + r)], fill=255, width=w)


def nebula(d, size, w):
    m = size * 0.08
    d.rectangle([m, m, size - m, size - m], outline=255, width=w)


def dark_nebula(d, size, w):
    m, n = size * 0.08, 8
    side = size - 2 * m
    for edge in range(4):
        for k in range(n):
            a, b = m + side * k / n, m + side * (k + 0.55) / n
            pts = {0: [(a, m), (b, m)], 1: [(size - m, a), (size - m, b)],
                   2: [(a, size - m), (b, size - m)], 3: [(m, a), (m, b)]}[edge]
            d.line(pts, fill=255, width=w)


def planetary(d, size, w):
    circle(d, size, w, 0.3)
    c = size / 2
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        d.line([(c + dx * size * 0.3, c + dy * size * 0.3), (c + dx * size * 0.46, c + dy * size * 0.46)],
               fill=255, width=w)


def galaxy(d, size, w):
    circle(d, size, w, 0.45)


# ---- thumbnails ----

def background():
    x, y = grid(THUMB, THUMB)
    r = np.hypot(x - 0.5, y - 0.5)
    out = np.zeros((THUMB, THUMB, 4))
    out[..., 0], out[..., 1], out[..., 2] = 8 + 10 * (1 - r), 10 + 12 * (1 - r), 22 + 22 * (1 - r)
    out[..., 3] = 255
    return out


def add_light(out, colour, intensity):
    out[..., :3] += np.array(colour) * 255 * intensity[..., None]


def stars(out, n, cx=0.5, cy=0.5, spread=0.5, concentrated=False, colour=(1, 1, 1), size=0.006):
    x, y = grid(THUMB, THUMB)
    for _ in range(n):
        if concentrated:
            r = abs(RNG.normal(0, spread))
            a = RNG.uniform(0, 2 * math.pi)
            sx, sy = cx + r * math.cos(a), cy + r * math.sin(a)
        else:
            sx, sy = RNG.uniform(cx - spread, cx + spread), RNG.uniform(cy - spread, cy + spread)
        b = RNG.uniform(0.4, 1.0)
        s = size * RNG.uniform(0.7, 1.6)
        add_light(out, colour, b * np.exp(-(((x - sx) ** 2 + (y - sy) ** 2) / (s * s))))


def noise(scale, octaves=4):
    total = np.zeros((THUMB, THUMB))
    amp = 1.0
    for o in range(octaves):
        n = 4 * 2 ** o
        coarse = RNG.random((n, n))
        img = Image.fromarray((coarse * 255).astype(np.uint8)).resize((THUMB, THUMB), Image.BICUBIC)
        total += amp * np.asarray(img, dtype=np.float64) / 255
        amp *= scale
    return total / total.max()


def galaxy_light(kind):
    x, y = grid(THUMB, THUMB)
    dx, dy = x - 0.5, y - 0.5
    ang = math.radians(-25)
    u = dx * math.cos(ang) - dy * math.sin(ang)
    v = dx * math.sin(ang) + dy * math.cos(ang)
    if kind == "elliptical":
        r = np.hypot(u / 0.36, v / 0.24)
        return np.exp(-r * 3.2) * 1.4, (1.0, 0.92, 0.78)
    if kind == "lenticular":
        r = np.hypot(u / 0.42, v / 0.12)
        return np.exp(-r * 3.0) * 1.3 + 0.3 * np.exp(-(np.hypot(u, v) / 0.05) ** 2), (1.0, 0.93, 0.82)
    if kind == "irregular":
        r = np.hypot(u / 0.3, v / 0.22)
        return np.exp(-r * 2.2) * (0.4 + 0.9 * noise(0.6)) * 1.2, (0.82, 0.88, 1.0)
    # Spirals seen a little tilted: logarithmic arms in the disc plane.
    ut, vt = u, v / 0.55
    r = np.hypot(ut, vt)
    theta = np.arctan2(vt, ut)
    bar = 0.0
    if kind == "barred":
        bar = np.exp(-((ut / 0.16) ** 2 + (vt / 0.035) ** 2))
        theta_arm = theta - np.log(np.maximum(r, 0.08) / 0.08) * 2.3
    else:
        theta_arm = theta - np.log(np.maximum(r, 0.02) / 0.02) * 1.9
    arms = (0.5 + 0.5 * np.cos(2 * theta_arm)) ** 3
    disc = np.exp(-r / 0.14)
    core = np.exp(-(r / 0.05) ** 2)
    light = disc * (0.25 + 1.2 * arms) + 1.3 * core + 0.9 * bar
    return light, (0.92, 0.93, 1.0)


def finish(out, name):
    out[..., 3] = 255
    save(out, "images", name + ".png")


def thumbnails():
    for kind, name in (("spiral", "spiral_galaxy_thumb"), ("barred", "barred_spiral_galaxy_thumb"),
                       ("lenticular", "lenticular_galaxy_thumb"), ("elliptical", "elliptical_galaxy_thumb"),
                       ("irregular", "irregular_galaxy_thumb")):
        out = background()
        light, colour = galaxy_light(kind)
        add_light(out, colour, np.clip(light, 0, 1.5) * 0.8)
        stars(out, 6, spread=0.48)
        finish(out, name)

    out = background()
    stars(out, 420, spread=0.13, concentrated=True, colour=(1.0, 0.93, 0.8), size=0.008)
    x, y = grid(THUMB, THUMB)
    add_light(out, (1.0, 0.9, 0.75), 0.5 * np.exp(-(np.hypot(x - 0.5, y - 0.5) / 0.09) ** 2))
    finish(out, "globularClusterThumb")

    out = background()
    stars(out, 40, spread=0.3, colour=(0.85, 0.9, 1.0), size=0.012)
    finish(out, "openClusterThumb")

    def cloud(colours, mask_scale=0.33):
        out = background()
        r = np.hypot(x - 0.5, y - 0.5)
        base = np.exp(-(r / mask_scale) ** 2)
        for colour, weight in colours:
            add_light(out, colour, np.clip(base * noise(0.65) ** 1.5 * weight, 0, 1))
        return out

    out = cloud([((1.0, 0.35, 0.45), 1.3), ((0.4, 0.6, 1.0), 0.6)])
    stars(out, 8, spread=0.4)
    finish(out, "nebulaThumb")

    out = cloud([((1.0, 0.4, 0.5), 1.0), ((0.5, 0.7, 1.0), 0.5)])
    stars(out, 30, spread=0.28, colour=(0.85, 0.9, 1.0), size=0.011)
    finish(out, "clusterNebulaThumb")

    out = background()
    r = np.hypot((x - 0.5) / 1.0, (y - 0.5) / 0.85)
    shell = np.exp(-((r - 0.2) / 0.06) ** 2)
    add_light(out, (0.35, 0.95, 0.85), shell * 0.9)
    add_light(out, (0.9, 0.3, 0.4), np.exp(-((r - 0.26) / 0.04) ** 2) * 0.6)
    add_light(out, (1, 1, 1), np.exp(-(r / 0.02) ** 2))
    finish(out, "planetary_nebula_thumb")

    out = background()
    add_light(out, (0.55, 0.55, 0.7), np.full((THUMB, THUMB), 0.15))
    stars(out, 160, spread=0.5, size=0.006)
    dark = np.clip(np.exp(-(np.hypot(x - 0.5, (y - 0.5) * 1.4) / 0.3) ** 2) * (0.6 + 0.6 * noise(0.6)), 0, 1)
    out[..., :3] *= (1 - dark)[..., None]
    finish(out, "dark_nebula_thumb")

    for strong, name in ((True, "meteorShowerStrongThumb"), (False, "meteorShowerWeakThumb")):
        out = background()
        n = 9 if strong else 4
        for k in range(n):
            a = 2 * math.pi * k / n + 0.3
            r0, r1 = RNG.uniform(0.12, 0.2), RNG.uniform(0.3, 0.46)
            t = np.clip(((x - 0.5) * math.cos(a) + (y - 0.5) * math.sin(a) - r0) / (r1 - r0), 0, 1)
            px = 0.5 + (r0 + t * (r1 - r0)) * math.cos(a)
            py = 0.5 + (r0 + t * (r1 - r0)) * math.sin(a)
            dist = np.hypot(x - px, y - py)
            inside = (((x - 0.5) * math.cos(a) + (y - 0.5) * math.sin(a)) > r0) & \
                     (((x - 0.5) * math.cos(a) + (y - 0.5) * math.sin(a)) < r1)
            add_light(out, (1.0, 0.95, 0.8), inside * np.exp(-(dist / 0.008) ** 2) * t)
        stars(out, 12, spread=0.48)
        finish(out, name)

    out = background()
    # A comet: bright coma at the upper left, tail streaming to the lower right.
    u = (x - 0.3) * math.cos(0.6) + (y - 0.3) * math.sin(0.6)
    v = -(x - 0.3) * math.sin(0.6) + (y - 0.3) * math.cos(0.6)
    tail_i = np.where(u > 0, np.exp(-(v / (0.02 + 0.25 * u)) ** 2) * np.exp(-u / 0.45), 0)
    add_light(out, (0.75, 0.9, 1.0), tail_i * 0.9)
    add_light(out, (0.9, 1.0, 0.95), np.exp(-(np.hypot(x - 0.3, y - 0.3) / 0.05) ** 2))
    stars(out, 10, spread=0.48)
    finish(out, "cometThumb")

    out = background()
    pts = [(0.18, 0.3), (0.35, 0.22), (0.5, 0.38), (0.68, 0.3), (0.82, 0.45), (0.62, 0.62), (0.45, 0.78)]
    img = Image.new("L", (THUMB * SUPER, THUMB * SUPER), 0)
    d = ImageDraw.Draw(img)
    S = THUMB * SUPER
    for a, b in zip(pts, pts[1:]):
        d.line([(a[0] * S, a[1] * S), (b[0] * S, b[1] * S)], fill=255, width=int(S * 0.012))
    lines = np.asarray(img.resize((THUMB, THUMB), Image.LANCZOS), dtype=np.float64) / 255
    add_light(out, (0.35, 0.55, 0.9), lines * 0.8)
    for sx, sy in pts:
        add_light(out, (1, 1, 1), np.exp(-((x - sx) ** 2 + (y - sy) ** 2) / 0.00025))
    finish(out, "constellations")

    out = background()
    r = np.hypot(x - 0.38, y - 0.42)
    add_light(out, (1.0, 0.85, 0.6), np.exp(-(r / 0.07) ** 2) * 1.2 + np.exp(-r / 0.12) * 0.3)
    orbit = np.abs(np.hypot((x - 0.38) / 1.0, (y - 0.42) / 0.38) - 0.34)
    add_light(out, (0.5, 0.6, 0.8), np.exp(-(orbit / 0.006) ** 2) * 0.5)
    p = np.hypot(x - 0.72, y - 0.48)
    add_light(out, (0.4, 0.6, 0.9), np.clip((0.045 - p) * 400, 0, 1) * 0.8 * (x > 0.70))
    add_light(out, (0.1, 0.15, 0.25), np.clip((0.045 - p) * 400, 0, 1))
    finish(out, "exoplanet")


def sun():
    """The Sun: a disc with the Eddington limb darkening I(mu) = (2 + 3 mu) / 5, on transparent."""
    size = THUMB
    x, y = grid(size, size)
    r = np.hypot(x - 0.5, y - 0.5) / 0.46
    mu = np.sqrt(np.clip(1 - r * r, 0, 1))
    i = (2 + 3 * mu) / 5
    edge = np.clip((1 - r) * size * 0.46 + 0.5, 0, 1)
    out = np.zeros((size, size, 4))
    colour = np.array([1.0, 0.93, 0.78])
    # Redder towards the limb, as the cooler upper layers show there.
    tint = colour * (0.85 + 0.15 * mu[..., None]) * np.array([1.0, 0.97 + 0.03 * 1, 0.9])
    out[..., :3] = 255 * tint * i[..., None] * edge[..., None]
    out[..., 3] = 255 * edge
    save(out, "images", "thumb-s0.png")


def main():
    coma()
    tail("ionTail", 64, 256, (0.45, 0.65, 1.0), 0.10, 0.45, start=0.05 / 1.1)
    tail("dustTail", 128, 256, (1.0, 0.95, 0.82), 0.35, 0.35, start=0.15 / 1.3)
    radiant("meteorShowerStrong", 12, 0.48, 0.07)
    radiant("meteorShowerWeak", 6, 0.34, 0.05)
    symbol("globularClusterSymbolTexture.png", globular)
    symbol("openClusterSymbolTexture.png", lambda d, s, w: dashed_circle(d, s, w))
    symbol("nebulaSymbolTexture.png", nebula)
    symbol("planetaryNebulaSymbolTexture.png", planetary)
    symbol("galaxySymbolTexture.png", galaxy)
    symbol("darkNebulaSymbolTexture.png", dark_nebula)
    thumbnails()
    sun()
    total = sum(os.path.getsize(p) for p in written)
    print(f"wrote {len(written)} files, {total} bytes")


if __name__ == "__main__":
    main()
