#!/usr/bin/env python3
"""Generates the star sprites of resources/textures/: "PSBall", "PSFlare", "PSBurst1", "PSBurst2" and
"PSBurst3", white RGBA pictures whose alpha carries a radial profile.

No sources: every sprite is computed here (Python 3 standard library only), so the output is the same
on every run. r is the distance from the centre in units of the half-width (0 at the centre, 1 at the
edge); every profile falls to 0 at r = 1.

  PSBall   64 x 64   a clear core with a soft halo: opaque to r = 0.5, a smooth edge to 0.62, then a halo
                     0.45 exp(-((r - 0.5) / 0.22)^2) fading out at the edge
  PSFlare  128 x 128 a glow: core exp(-r / 0.08), halo exp(-(r / 0.28)^2), a wide glow
                     exp(-(r / 0.55)^2) at 0.3, and four thin spikes along the axes at 0.3
  PSBurst1..3 128 x 128  a core glow and n rays (8, 12, 16) turned by 0, 15 and 7.5 degrees, each ray
                     Gaussian in angle and fading as (1 - r)^1.5; the renderer cross-fades them
"""
import math
import os

from pngfile import write_rgba_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "..", "resources", "textures")


def write_png(path, size, alpha_at):
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            # Pixel centres, so the picture is symmetric about its middle.
            dx = (x + 0.5) / size * 2 - 1
            dy = (y + 0.5) / size * 2 - 1
            r = math.hypot(dx, dy)
            a = alpha_at(dx, dy, r) if r < 1 else 0.0
            row += bytes((255, 255, 255, max(0, min(255, round(a * 255)))))
        rows.append(bytes(row))
    write_rgba_png(path, size, size, b"".join(rows))


def fade(r):
    """1 at the centre, 0 at the edge, smooth at both ends."""
    t = max(0.0, 1 - r)
    return t * t * (3 - 2 * t)


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def ball(dx, dy, r):
    core = 1 - smoothstep(0.5, 0.62, r)
    halo = 0.45 * math.exp(-(((max(r, 0.5) - 0.5) / 0.22) ** 2))
    return max(core, halo) * fade(r * r)


def flare(dx, dy, r):
    core = math.exp(-r / 0.08)
    halo = math.exp(-((r / 0.28) ** 2))
    glow = 0.3 * math.exp(-((r / 0.55) ** 2))
    spikes = 0.3 * (math.exp(-abs(dx) / 0.012) + math.exp(-abs(dy) / 0.012)) * (1 - r) ** 2
    return min(1.0, (core + halo + glow + spikes) * fade(r))


def burst(rays, turn_degrees):
    turn = math.radians(turn_degrees)
    width = math.pi / rays / 4  # angular Gaussian width of one ray

    def profile(dx, dy, r):
        angle = math.atan2(dy, dx) - turn
        step = 2 * math.pi / rays
        d = (angle + step / 2) % step - step / 2  # angle to the nearest ray
        ray = math.exp(-0.5 * (d / width) ** 2) * (1 - r) ** 1.5
        core = math.exp(-r / 0.08)
        return min(1.0, (0.8 * ray + core) * fade(r * r))

    return profile


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    sprites = [
        ("PSBall", 64, ball),
        ("PSFlare", 128, flare),
        ("PSBurst1", 128, burst(8, 0)),
        ("PSBurst2", 128, burst(12, 15)),
        ("PSBurst3", 128, burst(16, 7.5)),
    ]
    for name, size, profile in sprites:
        path = os.path.join(OUTPUT, name + ".png")
        write_png(path, size, profile)
        print("wrote", os.path.relpath(path, os.path.join(HERE, "..", "..")))


if __name__ == "__main__":
    main()
