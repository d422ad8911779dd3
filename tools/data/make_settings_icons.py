#!/usr/bin/env python3
"""Draws the settings icons into resources/images/ (Python 3 standard library only).

One 64 x 64 icon per settings row and feedback row, in the lavender line art of the catalogue icons
(make_catalog_icons.py, whose shapes and rasteriser are reused here): bell, appearance, location, time,
compassSettings, language, sound, feedback, launchImage, ruler, stars, deepSky, planets, grids,
nightVision, wheelchair, modeButtonNormal, infoButton, rate, facebook, email; and the pictures of the notification schedulers that have none elsewhere: leaf, lunarEclipse,
totalSolarEclipse, AppIcon. Nothing is read from outside, so the outputs are byte-for-byte
reproducible. The "constellations" row uses the constellation thumbnail that make_sky_sprites.py draws.
"""

import math
import os

from make_catalog_icons import (ICONS as CATALOG_ICONS, SIZE, disc, ellipse_ring, line, minus, polygon, render,
                                ring, star, union)
from pngfile import write_rgba_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images")
LAVENDER = (0xA0, 0xA0, 0xD7)  # the list tint, as the catalogue icons
RED = (0xE0, 0x40, 0x40)  # night vision only


def arc(cx, cy, r, start, end, w=2.5):
    """A ring segment from angle `start` to `end` (radians, y down, counter-clockwise on screen)."""

    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.atan2(-(y - cy), x - cx)
        return (a - start) % (2 * math.pi) <= (end - start) % (2 * math.pi)

    return inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r

    return inside


def outline_rect(x0, y0, x1, y1, r, w=2.5):
    return minus(rounded_rect(x0, y0, x1, y1, r), rounded_rect(x0 + w, y0 + w, x1 - w, y1 - w, max(r - w, 0)))


def filled_ellipse(cx, cy, rx, ry, angle):
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1

    return inside


def clipped(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


def globe_lines(cx, cy, r):
    """Meridians and parallels of a sphere seen from the side, inside its outline."""
    inner = disc(cx, cy, r - 0.5)
    return union(
        ring(cx, cy, r, 2.5),
        clipped(union(ellipse_ring(cx, cy, r * 0.45, r, 0, 2), line(cx, cy - r, cx, cy + r, 2),
                      line(cx - r, cy, cx + r, cy, 2), line(cx - r, cy - r * 0.5, cx + r, cy - r * 0.5, 2),
                      line(cx - r, cy + r * 0.5, cx + r, cy + r * 0.5, 2)), inner))


ICONS = {
    # a bell with its clapper
    "bell": union(
        polygon([(32, 10), (40, 13), (44, 22), (45, 36), (52, 46), (12, 46), (19, 36), (20, 22), (24, 13)]),
        disc(32, 51, 5), disc(32, 9, 3)),
    # a painter's palette: an oval with colour wells and a thumb hole
    "appearance": minus(filled_ellipse(32, 32, 27, 21, -0.3),
                        union(disc(22, 24, 4), disc(33, 19, 4), disc(44, 24, 4), disc(27, 41, 5.5))),
    # a map pin
    "location": minus(union(disc(32, 24, 15), polygon([(19, 31), (45, 31), (32, 57)])), disc(32, 24, 6)),
    # a clock face at ten past two
    "time": union(ring(32, 32, 23, 3), line(32, 32, 32, 16, 3), line(32, 32, 44, 38, 3), disc(32, 32, 3)),
    # a compass rose: a ring and a needle, its north half solid
    "compassSettings": union(ring(32, 32, 24, 2.5), polygon([(32, 10), (38, 32), (26, 32)]),
                             minus(polygon([(32, 54), (38, 32), (26, 32)]),
                                   polygon([(32, 49), (35.5, 33.5), (28.5, 33.5)]))),
    # a globe of meridians and parallels
    "language": globe_lines(32, 32, 24),
    # a loudspeaker with two sound waves
    "sound": union(polygon([(8, 24), (18, 24), (30, 12), (30, 52), (18, 40), (8, 40)]),
                   arc(30, 32, 11, -0.8, 0.8, 3), arc(30, 32, 20, -0.8, 0.8, 3)),
    # a speech bubble with three dots
    "feedback": union(outline_rect(6, 10, 58, 44, 9, 3), polygon([(16, 42), (28, 42), (14, 56)]),
                      disc(20, 27, 3.5), disc(32, 27, 3.5), disc(44, 27, 3.5)),
    # the application's picture: a dome of sky over the horizon with a bright star
    "launchImage": union(arc(32, 44, 26, 0, math.pi, 3), line(4, 44, 60, 44, 3), star(32, 26, 11, 4.5),
                         star(14, 34, 4, 1.6), star(50, 32, 5, 2), line(12, 52, 52, 52, 2)),
    # a ruler with marks
    "ruler": union(outline_rect(4, 22, 60, 42, 3, 3),
                   *[line(10 + 8 * i, 22, 10 + 8 * i, 30 if i % 2 else 34, 2) for i in range(7)]),
    "stars": CATALOG_ICONS["stars"],
    "deepSky": CATALOG_ICONS["deepSky"],
    "planets": CATALOG_ICONS["planets"],
    # a sphere with coordinate lines
    "grids": union(globe_lines(32, 32, 24), line(8, 24, 56, 40, 2)),
    # a crescent moon over a small star (drawn in red)
    "nightVision": union(minus(disc(30, 34, 22), disc(40, 26, 18)), star(48, 14, 7, 2.8)),
    # a person in a wheelchair
    "wheelchair": union(disc(30, 10, 5), line(29, 18, 27, 36, 4), line(27, 36, 44, 36, 4),
                        line(44, 36, 50, 52, 4), line(28, 24, 42, 24, 3.5), arc(30, 42, 15, math.pi * 0.55,
                                                                                 math.pi * 2.1, 3)),
    # the view modes: a sky dome over the ground seen slanted
    "modeButtonNormal": union(ellipse_ring(32, 44, 26, 9, 0, 2.5), arc(32, 44, 26, 0, math.pi, 2.5),
                              arc(32, 44, 26 * 0.55, 0, math.pi, 2), line(32, 18, 32, 44, 2)),
    # "i" in a ring
    "infoButton": union(ring(32, 32, 24, 3), disc(32, 20, 3.5), line(32, 28, 32, 46, 5)),
    # a five-pointed star outline
    "rate": minus(star(32, 34, 27, 11), star(32, 34, 21, 8.5)),
    # two people, for a page on a social network
    "facebook": union(disc(23, 20, 7), minus(disc(23, 48, 15), lambda x, y: y > 48),
                      disc(43, 24, 6), minus(disc(43, 50, 13), lambda x, y: y > 50),
                      line(8, 50, 56, 50, 3)),
    # an envelope
    "email": union(outline_rect(6, 14, 58, 50, 3, 3), line(7, 16, 32, 35, 3), line(57, 16, 32, 35, 3)),
    # a leaf with its midrib
    "leaf": union(minus(filled_ellipse(32, 32, 26, 13, -0.785), line(16, 48, 48, 16, 2.5)),
                  line(8, 56, 18, 46, 3)),
    # the Moon in the Earth's shadow: a disc with the shadow's edge across it
    "lunarEclipse": union(ring(32, 32, 22, 3), clipped(disc(32, 32, 22), lambda x, y: math.hypot(x - 8, y - 10) > 30)),
    # the dark Sun with its corona
    "totalSolarEclipse": union(ring(32, 32, 16, 3),
                               *[clipped(line(32 + 19 * math.cos(a), 32 + 19 * math.sin(a),
                                              32 + (28 if i % 2 else 24) * math.cos(a),
                                              32 + (28 if i % 2 else 24) * math.sin(a), 2.5),
                                         lambda x, y: True)
                                 for i, a in enumerate(k * math.pi / 8 for k in range(16))]),
}
ICONS["AppIcon"] = ICONS["launchImage"]

COLORS = {"nightVision": RED}


def recoloured(raw, color):
    """The catalogue rasteriser's scanlines with every pixel's colour replaced (alpha kept)."""
    out = bytearray(raw)
    stride = 1 + 4 * SIZE
    for y in range(SIZE):
        for x in range(SIZE):
            at = y * stride + 1 + 4 * x
            out[at:at + 3] = bytes(color)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in ICONS.items():
        write_rgba_png(os.path.join(OUT, name + ".png"), SIZE, SIZE, recoloured(render(shape), COLORS.get(name, LAVENDER)))
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
