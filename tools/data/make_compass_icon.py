#!/usr/bin/env python3
"""Generates resources/textures/compassDirectionIcon.png, the marker drawn under each compass point on
the horizon: a small triangle pointing up at the horizon point, in the compass label colour (4b8e95),
on a transparent 48 x 48 picture (drawn at a third of its pixel size in points).

Named textures are sampled with the picture's first row at texture coordinate v = 0, which the compass
quad puts at its lower edge; the picture is therefore stored upside down (the triangle at the bottom,
pointing down) so that it shows right way up under the horizon point.

No sources: Python 3 standard library only; the output is the same on every run.
"""
import os

from pngfile import write_rgba_png
from raster import shape_scanlines

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "..", "resources", "textures", "compassDirectionIcon.png")
SIZE = 48
COLOUR = (0x4B, 0x8E, 0x95)
SAMPLES = 4  # per axis, for smooth edges


def inside(x, y):
    """The triangle as shown: apex 2 pixels under the top centre, base 14 pixels lower, 16 pixels wide
    (y grows downwards on screen). Stored flipped: row y of the picture is screen row SIZE - y."""
    y = SIZE - y
    top, base, half = 2.0, 16.0, 8.0
    if y < top or y > base:
        return False
    return abs(x - SIZE / 2) <= half * (y - top) / (base - top)


def main():
    write_rgba_png(OUTPUT, SIZE, SIZE, shape_scanlines(SIZE, SIZE, inside, COLOUR, SAMPLES))


if __name__ == "__main__":
    main()
