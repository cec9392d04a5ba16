#!/usr/bin/env python3
"""Draws levels/hills.png: the demo levels' backdrop, two ranges of hills against a clear sky,
seamless left to right so an image layer can repeat it along x.

Run from anywhere: python3 levels/tools/make_backdrop.py. The picture is kept in the repository;
rerun this after changing it so the two stay in step.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tileset import png  # noqa: E402

WIDTH, HEIGHT = 256, 96
FAR = (52, 66, 104, 255)
NEAR = (38, 50, 82, 255)
CLEAR = (0, 0, 0, 0)


def wave(x, *terms):
    """A sum of sines whose periods divide WIDTH, so the ridge meets itself at the edges."""
    return sum(a * math.sin(2 * math.pi * k * x / WIDTH + phase) for a, k, phase in terms)


def main():
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            far = 56 + wave(x, (14, 1, 0.0), (7, 3, 1.0))
            near = 30 + wave(x, (9, 2, 2.0), (4, 5, 0.5))
            height = HEIGHT - y
            row.append(NEAR if height <= near else FAR if height <= far else CLEAR)
        rows.append(row)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hills.png")
    with open(out, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
