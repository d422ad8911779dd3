#!/usr/bin/env python3
"""Draws the Hertzsprung-Russell diagram picture of the star details page (resources/images/hrDiagram.png).

Every star of our own catalogue (resources/stars.db) with a meaningful distance is plotted at its B-V
colour index (x: -0.33 at the left edge to +2.25 at the right edge) and its absolute magnitude
(y: -10 at the top edge to +19.33 at the bottom edge), in the star's own colour, brighter where stars
crowd. Faint grid lines mark B-V 0, 0.5, 1, 1.5, 2 and magnitudes -5, 0, 5, 10, 15.

Usage: tools/data/make_hr_diagram.py [--db resources/stars.db] [--out resources/images/hrDiagram.png]
Python 3 standard library only.
"""
import argparse
import math
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngfile import write_rgba_png  # noqa: E402

WIDTH, HEIGHT = 512, 400
BV_LEFT, BV_SPAN = -0.33, 2.58
M_TOP, M_SPAN = -10.0, 29.33
TEN_PARSECS_SQUARED = 1063.7797628258138  # light-years squared
BACKGROUND = (6, 8, 22)
GRID = (34, 40, 70)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", default=os.path.join(root, "resources", "stars.db"))
    parser.add_argument("--out", default=os.path.join(root, "resources", "images", "hrDiagram.png"))
    args = parser.parse_args()

    count = [0] * (WIDTH * HEIGHT)
    colour = [[0.0, 0.0, 0.0] for _ in range(WIDTH * HEIGHT)]
    db = sqlite3.connect(args.db)
    rows = db.execute("select bv_color, lum_1ly, color_r, color_g, color_b from objects "
                      "where valid_dist = 1 and lum_1ly > 0 and bv_color is not null")
    plotted = 0
    for bv, lum, r, g, b in rows:
        m = -2.5 * math.log10(lum / TEN_PARSECS_SQUARED)
        x = int((bv - BV_LEFT) / BV_SPAN * WIDTH)
        y = int((m - M_TOP) / M_SPAN * HEIGHT)
        if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
            continue
        i = y * WIDTH + x
        count[i] += 1
        c = colour[i]
        c[0] += r
        c[1] += g
        c[2] += b
        plotted += 1

    pixels = bytearray()
    for y in range(HEIGHT):
        pixels.append(0)
        m = M_TOP + (y + 0.5) / HEIGHT * M_SPAN
        grid_row = any(abs(m - g) < M_SPAN / HEIGHT / 2 for g in (-5, 0, 5, 10, 15))
        for x in range(WIDTH):
            bv = BV_LEFT + (x + 0.5) / WIDTH * BV_SPAN
            grid_column = any(abs(bv - g) < BV_SPAN / WIDTH / 2 for g in (0, 0.5, 1, 1.5, 2))
            i = y * WIDTH + x
            n = count[i]
            if n:
                k = min(1.0, 0.45 + 0.18 * math.log2(n))
                c = colour[i]
                pixel = [min(255, int(255 * k * v / n)) for v in c]
            elif grid_row or grid_column:
                pixel = list(GRID)
            else:
                pixel = list(BACKGROUND)
            pixels += bytes(pixel + [255])
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    write_rgba_png(args.out, WIDTH, HEIGHT, pixels)
    print(f"{args.out}: {plotted} stars")


if __name__ == "__main__":
    main()
