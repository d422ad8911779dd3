#!/usr/bin/env python3
"""Draws the catalogue icons into resources/images/catalog/ (Python 3 standard library only).

One 64 x 64 icon per catalogue entry, lavender line art on transparent: almanac, bookmark,
constellations, stars, deepSky, planets, moons, planetoids, comets, iss, meteorShowers, exoplanet.
Every icon is built here from circles, segments, polygons and ellipses; nothing is read from outside,
so the outputs are byte-for-byte reproducible.
"""

import math
import os

from pngfile import write_rgba_png
from raster import shape_scanlines

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images", "catalog")
SIZE = 64
COLOR = (0xA0, 0xA0, 0xD7)  # the list tint
SAMPLES = 4


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, w=2.0):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def line(ax, ay, bx, by, w=2.5):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= w / 2


def ellipse_ring(cx, cy, rx, ry, angle, w=2.0):
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        d = math.hypot(u / rx, v / ry)
        return abs(d - 1) * min(rx, ry) <= w / 2

    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit

    return inside


def star(cx, cy, r_out, r_in, points=5, rotation=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rotation + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


ICONS = {
    # a calendar page with rings and a grid of days
    "almanac": union(
        minus(polygon([(10, 14), (54, 14), (54, 54), (10, 54)]), polygon([(13, 24), (51, 24), (51, 51), (13, 51)])),
        line(20, 9, 20, 18), line(44, 9, 44, 18),
        *[disc(20 + 8 * i, 31 + 8 * j, 2.2) for i in range(4) for j in range(3)]),
    # a ribbon with a notch
    "bookmark": minus(polygon([(18, 8), (46, 8), (46, 56), (32, 44), (18, 56)]),
                      polygon([(22, 12), (42, 12), (42, 47), (32, 38.5), (22, 47)])),
    # a figure of joined stars
    "constellations": union(
        line(10, 46, 22, 30), line(22, 30, 34, 36), line(34, 36, 46, 18), line(46, 18, 56, 26),
        line(34, 36, 40, 54),
        disc(10, 46, 3.5), disc(22, 30, 3.5), disc(34, 36, 3.5), disc(46, 18, 4.5), disc(56, 26, 3),
        disc(40, 54, 3)),
    # three stars of different sizes
    "stars": union(star(24, 28, 16, 6.5), star(48, 16, 8, 3.2), star(46, 46, 10, 4)),
    # a spiral galaxy: a bright core inside tilted rings
    "deepSky": union(disc(32, 32, 5), ellipse_ring(32, 32, 26, 10, -0.5),
                     ellipse_ring(32, 32, 16, 6, -0.5, 1.6)),
    # a ringed planet
    "planets": union(minus(disc(32, 32, 13), ellipse_ring(32, 32, 25, 8, -0.35, 5)),
                     minus(ellipse_ring(32, 32, 25, 8, -0.35, 2.5),
                           lambda x, y: math.hypot(x - 32, y - 32) <= 13 and y < 32 - (x - 32) * 0.36)),
    # a crescent and a small moon
    "moons": union(minus(disc(28, 34, 20), disc(37, 28, 17)), disc(52, 14, 4)),
    # irregular lumps
    "planetoids": union(polygon([(14, 30), (20, 18), (34, 14), (44, 22), (42, 36), (30, 42), (18, 40)]),
                        polygon([(40, 46), (48, 40), (56, 46), (54, 56), (44, 56)])),
    # a nucleus with a fanned tail
    "comets": union(disc(46, 18, 7),
                    polygon([(40, 14), (8, 52), (14, 56), (50, 24)]),
                    line(42, 24, 10, 46, 1.5), line(50, 22, 22, 58, 1.5)),
    # a space station: a truss with four panels and a module
    "iss": union(line(8, 32, 56, 32, 3),
                 polygon([(12, 14), (20, 14), (20, 29), (12, 29)]), polygon([(12, 35), (20, 35), (20, 50), (12, 50)]),
                 polygon([(44, 14), (52, 14), (52, 29), (44, 29)]), polygon([(44, 35), (52, 35), (52, 50), (44, 50)]),
                 polygon([(27, 25), (37, 25), (37, 39), (27, 39)])),
    # parallel streaks from one radiant
    "meteorShowers": union(disc(50, 14, 3.5), line(44, 20, 12, 52, 3), line(40, 12, 18, 34, 2.2),
                           line(54, 24, 34, 44, 2.2), line(30, 10, 20, 20, 1.6), line(56, 36, 46, 46, 1.6)),
    # a star with a planet on an orbit
    "exoplanet": union(star(32, 32, 11, 5, 8, 0), ellipse_ring(32, 32, 26, 12, 0.3, 2), disc(55, 38, 5)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in ICONS.items():
        scanlines = shape_scanlines(SIZE, SIZE, shape, COLOR, SAMPLES)
        write_rgba_png(os.path.join(OUT, name + ".png"), SIZE, SIZE, scanlines)
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
