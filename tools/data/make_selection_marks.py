#!/usr/bin/env python3
"""Generates resources/textures/target.png and resources/textures/arrow.png, the marks of the selected
object: a ring with four inward ticks drawn around an object in view, and an arrow that points the way
to an object off screen. Both are 64 x 64, light amber on transparent, smoothed by supersampling.

Named textures are sampled with the picture's first row at texture coordinate v = 0, and the arrow quad
runs v from 0 to 1 towards the object; the arrow therefore points down in the picture file.

No sources: Python 3 standard library only; the output is the same on every run.
"""
import math
import os

from pngfile import write_rgba_png
from raster import shape_scanlines

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "..", "..", "resources", "textures")
SIZE = 64
COLOUR = (0xFF, 0xD2, 0x78)
SAMPLES = 4  # per axis


def in_target(x, y):
    """A ring of radius 26 and width 3 around the centre, with four ticks 8 long pointing inwards."""
    dx, dy = x - SIZE / 2, y - SIZE / 2
    r = math.hypot(dx, dy)
    if 24.5 <= r <= 27.5:
        return True
    for ax, ay in ((abs(dx), abs(dy)), (abs(dy), abs(dx))):
        if ay <= 1.5 and 17 <= ax <= 25:
            return True
    return False


def in_arrow(x, y):
    """An arrow head pointing down (towards the last row), 40 wide and 26 tall, with a short shaft."""
    cx = SIZE / 2
    tip, base = 54.0, 28.0
    if base <= y <= tip:
        return abs(x - cx) <= 20.0 * (tip - y) / (tip - base)
    return 12.0 <= y < base and abs(x - cx) <= 5.0


def write_png(path, inside):
    write_rgba_png(path, SIZE, SIZE, shape_scanlines(SIZE, SIZE, inside, COLOUR, SAMPLES))


def main():
    write_png(os.path.join(FOLDER, "target.png"), in_target)
    write_png(os.path.join(FOLDER, "arrow.png"), in_arrow)


if __name__ == "__main__":
    main()
