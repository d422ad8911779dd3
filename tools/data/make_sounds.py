#!/usr/bin/env python3
"""Writes the interface sounds resources/sounds/pageFlip.wav, select.wav and deselect.wav.

Each sound is synthesised here (no sources): 16-bit mono PCM at 44.1 kHz, short and quiet.
- pageFlip: a 0.16 s swish of band-limited noise whose pitch falls, with a soft attack and decay.
- select: a 0.09 s rising two-note chime (880 Hz then 1318.5 Hz) with a bell-like decay.
- deselect: the same chime falling (1318.5 Hz then 880 Hz).
The noise comes from a fixed linear congruential generator, so the files are the same on every run.
Needs only Python 3: `tools/data/make_sounds.py [--out resources/sounds]`.
"""

import argparse
import math
import struct
import wave
from pathlib import Path

RATE = 44100


def lcg(seed=12345):
    state = seed
    while True:
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        yield state / 0x7FFFFFFF * 2.0 - 1.0


def envelope(i, n, attack):
    t = i / n
    a = min(1.0, i / max(1, attack))
    return a * (1.0 - t) ** 2


def page_flip():
    n = int(0.16 * RATE)
    noise = lcg()
    out, low, band = [], 0.0, 0.0
    for i in range(n):
        # A state-variable filter whose centre sweeps from 3 kHz down to 800 Hz.
        centre = 3000.0 - 2200.0 * i / n
        f = 2.0 * math.sin(math.pi * centre / RATE)
        x = next(noise)
        high = x - low - 0.7 * band
        band += f * high
        low += f * band
        out.append(0.55 * band * envelope(i, n, int(0.012 * RATE)))
    return out


def chime(first, second):
    n = int(0.09 * RATE)
    half = n // 2
    out = []
    for i in range(n):
        freq = first if i < half else second
        j = i if i < half else i - half
        m = half if i < half else n - half
        tone = math.sin(2 * math.pi * freq * i / RATE) + 0.25 * math.sin(4 * math.pi * freq * i / RATE)
        out.append(0.3 * tone * envelope(j, m, int(0.003 * RATE)))
    return out


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    frames = b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parents[2] / "resources" / "sounds"))
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    write(out / "pageFlip.wav", page_flip())
    write(out / "select.wav", chime(880.0, 1318.5))
    write(out / "deselect.wav", chime(1318.5, 880.0))


if __name__ == "__main__":
    main()
