#!/usr/bin/env python3
"""Draws the interface images of the widgets into resources/images/ (Python 3 standard library only).

close.png                   the close button of modal screens (a template: white on transparent)
background.png              the dim star field behind screens and tables
TableViewCellBackground.png the background of a selected list row
wikipedia.png               the encyclopaedia button of the details screens (a globe)
chevron-right.png           the continue button of the first-run pages (a template), and
chevron-left.png            its mirror for right-to-left layouts

Everything is drawn here from simple shapes; nothing is read from outside. The star field uses a fixed
seed, so the outputs are byte-for-byte reproducible.
"""

import math
import os
import random

from pngfile import write_rgba_png
from raster import coverage

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images")


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) bytes."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    write_rgba_png(path, width, height, raw)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def close_image():
    n = 44
    c, r = n / 2, n / 2 - 3

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        ring = abs(d - r) <= 1.5
        k = 8
        cross = min(seg_dist(x, y, c - k, c - k, c + k, c + k), seg_dist(x, y, c - k, c + k, c + k, c - k)) <= 1.6
        return ring or cross

    cov = coverage(n, n, inside)
    return n, n, [[(255, 255, 255, round(255 * v)) for v in row] for row in cov]


def background_image():
    n = 512
    rng = random.Random(20261214)
    px = []
    for y in range(n):
        row = []
        for x in range(n):
            # A faint diagonal glow over deep blue-black.
            t = (x + y) / (2 * n)
            g = math.exp(-((t - 0.55) ** 2) / 0.02)
            row.append([8 + 14 * g, 8 + 12 * g, 20 + 30 * g])
        px.append(row)
    for _ in range(900):
        x, y = rng.randrange(n), rng.randrange(n)
        b = rng.random() ** 3
        tint = rng.choice([(1.0, 1.0, 1.0), (0.8, 0.85, 1.0), (1.0, 0.9, 0.75)])
        radius = 0.6 + 1.6 * b
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                xx, yy = (x + dx) % n, (y + dy) % n
                w = math.exp(-(dx * dx + dy * dy) / (radius * radius)) * (60 + 195 * b)
                p = px[yy][xx]
                for i in range(3):
                    p[i] = min(255, p[i] + w * tint[i])
    return n, n, [[(round(r), round(g), round(b), 255) for r, g, b in row] for row in px]


def cell_background_image():
    w, h = 64, 16
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            t = x / (w - 1)
            # The list lavender fading out to the right.
            a = round(150 * (1 - t) + 40 * t)
            row.append((0x46, 0x46, 0x5F, a))
        rows.append(row)
    return w, h, rows


def globe_image():
    n = 64
    c, r = n / 2, n / 2 - 3

    def inside(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if abs(d - r) <= 1.4:
            return True
        if d > r:
            return False
        if abs(dx) <= 1.2 or abs(dy) <= 1.2:
            return True
        for lat in (-0.5, 0.5):
            if abs(dy - lat * r) <= 1.1:
                return True
        # Two meridians as ellipses.
        for k in (0.5,):
            e = (dx / (k * r)) ** 2 + (dy / r) ** 2
            if abs(math.sqrt(e) - 1) * k * r <= 1.1:
                return True
        return False

    cov = coverage(n, n, inside)
    return n, n, [[(255, 255, 255, round(255 * v)) for v in row] for row in cov]


def chevron_image(points_left):
    """24 x 24: a chevron of two strokes 3 px wide with round ends, white on transparent."""
    n = 24
    tip_x, arm_x = (8, 15) if points_left else (16, 9)

    def inside(x, y):
        return min(seg_dist(x, y, arm_x, 5, tip_x, 12), seg_dist(x, y, tip_x, 12, arm_x, 19)) <= 1.5

    cov = coverage(n, n, inside)
    return n, n, [[(255, 255, 255, round(255 * v)) for v in row] for row in cov]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in [("close.png", close_image), ("background.png", background_image),
                       ("TableViewCellBackground.png", cell_background_image), ("wikipedia.png", globe_image),
                       ("chevron-right.png", lambda: chevron_image(False)),
                       ("chevron-left.png", lambda: chevron_image(True))]:
        w, h, px = make()
        write_png(os.path.join(OUT, name), w, h, px)
        print("wrote", name)


if __name__ == "__main__":
    main()
