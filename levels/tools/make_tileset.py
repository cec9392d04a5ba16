#!/usr/bin/env python3
"""Draws levels/tiles.png: the demo levels' 16 x 16 tiles, 8 per row, from plain shapes.

  0 ground      1 ground top    2 brick        3 one-way plank
  4 ladder      5 bumper        6 back wall    7 grass

Run from anywhere: python3 levels/tools/make_tileset.py. The picture is kept in the repository;
rerun this after changing it so the two stay in step.
"""
import os
import struct
import zlib

TILE = 16
COLUMNS = 8
ROWS = 1

PALETTE = {
    "dirt": (92, 64, 51, 255),
    "dirt_dark": (70, 48, 40, 255),
    "grass": (86, 160, 72, 255),
    "grass_light": (130, 200, 96, 255),
    "brick": (150, 80, 60, 255),
    "mortar": (110, 100, 96, 255),
    "plank": (170, 120, 70, 255),
    "plank_dark": (120, 80, 44, 255),
    "rail": (200, 170, 100, 255),
    "bumper": (220, 60, 200, 120),
    "wall": (48, 44, 64, 255),
    "wall_light": (60, 56, 80, 255),
    "clear": (0, 0, 0, 0),
}


def tile_pixels(index):
    """The RGBA rows of one tile."""
    px = [[PALETTE["clear"]] * TILE for _ in range(TILE)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = PALETTE[colour]

    if index in (0, 1):
        fill(0, 0, TILE, TILE, "dirt")
        for y in range(TILE):
            for x in range(TILE):
                if (x * 7 + y * 3) % 11 == 0:
                    px[y][x] = PALETTE["dirt_dark"]
        if index == 1:
            fill(0, 0, TILE, 4, "grass")
            for x in range(0, TILE, 3):
                px[4][x] = PALETTE["grass"]
                px[0][x] = PALETTE["grass_light"]
    elif index == 2:
        fill(0, 0, TILE, TILE, "mortar")
        for row in range(4):
            shift = 4 if row % 2 else 0
            for col in range(-1, 3):
                x0 = col * 8 + shift
                fill(max(0, x0 + 1), row * 4 + 1, min(TILE, x0 + 8), row * 4 + 4, "brick")
    elif index == 3:
        fill(0, 0, TILE, 5, "plank")
        fill(0, 4, TILE, 5, "plank_dark")
        for x in range(0, TILE, 5):
            fill(x, 0, x + 1, 5, "plank_dark")
    elif index == 4:
        fill(2, 0, 4, TILE, "rail")
        fill(12, 0, 14, TILE, "rail")
        for y in range(2, TILE, 5):
            fill(4, y, 12, y + 2, "plank")
    elif index == 5:
        fill(0, 0, TILE, TILE, "bumper")
    elif index == 6:
        fill(0, 0, TILE, TILE, "wall")
        fill(0, 0, TILE, 1, "wall_light")
        fill(0, 8, TILE, 9, "wall_light")
        fill(0, 0, 1, 8, "wall_light")
        fill(8, 8, 9, TILE, "wall_light")
    elif index == 7:
        for x in range(1, TILE, 3):
            h = 3 + (x * 5) % 4
            fill(x, TILE - h, x + 1, TILE, "grass_light")
    return px


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    width, height = TILE * COLUMNS, TILE * ROWS
    rows = [[PALETTE["clear"]] * width for _ in range(height)]
    for index in range(COLUMNS * ROWS):
        tile = tile_pixels(index)
        ox, oy = (index % COLUMNS) * TILE, (index // COLUMNS) * TILE
        for y in range(TILE):
            for x in range(TILE):
                rows[oy + y][ox + x] = tile[y][x]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles.png")
    with open(out, "wb") as f:
        f.write(png(width, height, rows))


if __name__ == "__main__":
    main()
