#!/usr/bin/env python3
"""Writes the maps of the default body model, the plain spheroid that a moving object of known size
without a model of its own is drawn as (an asteroid, say):

  resources/mercuryBase.png    a cube map of one rocky grey: Mercury's plain colour (as in mercuryCube.png)
  resources/mercuryNormal.png  a flat tangent-space normal map (every normal straight out of the surface)

Both are plain cube maps of six 4 x 4 faces stacked vertically, like the other plain maps. Python 3
standard library only; nothing is read from outside.
"""

import os

from pngfile import write_rgba_png

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
ROCK = (106, 99, 94)
FLAT_NORMAL = (128, 128, 255)


def plain_cube(path, colour):
    width, height = 4, 24
    row = bytes([0]) + bytes((*colour, 255)) * width
    write_rgba_png(path, width, height, row * height)


def main():
    for name, colour in (("mercuryBase.png", ROCK), ("mercuryNormal.png", FLAT_NORMAL)):
        plain_cube(os.path.join(RESOURCES, name), colour)
        print("wrote", name)


if __name__ == "__main__":
    main()
