#!/usr/bin/env python3
"""Writes the demo levels: levels/tour.tmx (every mechanic once, left to right), levels/second.tmx
(reached through the tour's door), the levels of lessons.py (one move each, and the summit) and
levels/stress.tmx (a large map full of enemies and platforms for benchmarks), plus tour.tmj, the
tour as Tiled exports it to JSON when Tiled is installed. Each door leads to the next level of the
built-in list (src/content/LevelBuiltin.cpp).

    python3 levels/tools/make_levels.py [--start SECTION] [--out FOLDER]

--start moves the tour's player to the start of a section (for tuning the demo script one
section at a time); such maps are written to --out, never over the committed ones.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import lessons  # noqa: E402
from kit import backdrop, flow, hero, next_level  # noqa: E402
from tiledmap import File, Map  # noqa: E402

LEVELS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

HEIGHT = 24
FLOOR = 20  # the top row of the ground: the player stands on y = FLOOR * 16 (Tiled pixels)


def ground(m, x0, x1, top=FLOOR):
    kit.ground(m, x0, x1, top)


def pit(m, x0, x1, floor=FLOOR, ladder_col=None):
    kit.pit(m, x0, x1, floor, ladder_col)


def tour(start=None):
    """The tour, left to right. Each section starts at the column noted; `sections` records them."""
    m = Map(200, HEIGHT)
    sections = {}

    def section(name, x):
        sections[name] = x

    # Run: a flat start with a wall behind the player.
    section("run", 2)
    ground(m, 0, 16)
    m.fill(0, 0, 1, FLOOR, "B")

    # Jump: a two-tile step up and down again.
    section("jump", 10)
    ground(m, 16, 20, FLOOR - 2)
    ground(m, 20, 24)

    # Wall jump: a chimney. The player walks in under its left wall and climbs between the left
    # wall and the face of the plateau by wall jumps.
    section("walljump", 22)
    ground(m, 24, 30)
    m.fill(26, FLOOR - 9, 27, FLOOR - 2, "B")      # the chimney's left wall, open at the bottom
    ground(m, 29, 40, FLOOR - 6)                   # the plateau; the chimney is columns 27-28

    # Ladder: down from the plateau and up a ladder to a high ledge.
    section("ladder", 38)
    ground(m, 40, 52)
    m.fill(46, FLOOR - 9, 47, FLOOR, "H")          # reaching two tiles above the wall it climbs
    ground(m, 47, 56, FLOOR - 7)
    m.box("Checkpoint", 52, FLOOR - 7, 1, 16, 32, name="flag_ladder")

    # Ledge: a drop, then a wall three tiles high to hang from and climb.
    section("ledge", 54)
    ground(m, 56, 62, FLOOR - 4)
    ground(m, 62, 72, FLOOR - 7)

    # Dash: a gap too wide to jump; a checkpoint on the ledge before it.
    section("dash", 68)
    m.box("Checkpoint", 65, FLOOR - 7, 1, 16, 32, name="flag_dash")
    ground(m, 78, 86, FLOOR - 7)
    pit(m, 72, 78)

    # Refill: a wider gap with a refill over its middle: dash, refill, dash again.
    section("refill", 83)
    m.box("Refill", 90, FLOOR - 9, 1, 10, 10)
    ground(m, 94, 106, FLOOR - 7)
    pit(m, 86, 94)

    # Spring: down to the floor, a spring before a wall three tiles high.
    section("spring", 103)
    ground(m, 106, 112)
    m.box("Spring", 110, FLOOR, 1, 16, 8)
    ground(m, 112, 122, FLOOR - 3)

    # Push block: a crate on the high ground, pushed along for a while and then jumped over.
    section("push", 113)
    m.box("PushBlock", 115, FLOOR - 3, 1, 16, 16, name="crate")
    ground(m, 122, 126)

    # Moving platform: a pit crossed on a platform that shuttles between bumpers.
    section("platform", 122)
    m.box("Checkpoint", 123, FLOOR, 1, 16, 32, name="flag_ferry")
    ground(m, 138, 142)
    pit(m, 126, 138, FLOOR + 3, ladder_col=135)
    m.fill(126, FLOOR, 127, FLOOR + 1, "|")
    m.fill(137, FLOOR, 138, FLOOR + 1, "|")
    m.hang("MovingPlatform", 127, FLOOR, 3, 48, 8, name="ferry", Speed="40,0")

    # Moving block: a block that rises and sinks between bumpers, an elevator to a high shelf.
    section("block", 138)
    m.box("Checkpoint", 140, FLOOR, 1, 16, 32, name="flag_lift")
    m.fill(142, FLOOR - 9, 144, FLOOR - 8, "|")
    m.fill(142, FLOOR, 144, FLOOR + 1, "|")
    ground(m, 142, 144, FLOOR + 1)                 # the shaft's floor: a drop in with the lift up is not a fall out of the map
    m.box("MovingBlock", 142, FLOOR, 2, 32, 16, name="lift", Speed="0,30")
    ground(m, 144, 150, FLOOR - 7)

    # Falling platforms: three in a row over a pit.
    section("falling", 145)
    m.box("Checkpoint", 147, FLOOR - 7, 1, 16, 32, name="flag_falling")
    for i, col in enumerate((151, 154, 157)):
        m.hang("FallingPlatform", col, FLOOR - 7, 2, 32, 8, name=f"crumble{i + 1}")
    ground(m, 160, 164)
    pit(m, 150, 160)

    # Spikes in a dip: jump over them, from a checkpoint before them.
    section("spikes", 161)
    m.box("Checkpoint", 163, FLOOR, 1, 16, 32, name="flag")
    ground(m, 164, 168, FLOOR + 1)
    m.box("Spike", 165, FLOOR + 1, 2, 32, 8, direction="Up")
    ground(m, 168, 200)

    # A crawler circling a floating block: it hurts the player passing underneath.
    section("crawler", 174)
    m.fill(177, FLOOR - 2, 180, FLOOR - 1, "B")
    m.stand("WallCrawlerEnemy", 178, FLOOR - 2, name="crawler")

    # The potion heals the hurt.
    section("potion", 182)
    m.stand("HealthPotion", 183, FLOOR)

    # A worm: one melee strike.
    section("worm", 184)
    m.stand("WormEnemy", 188, FLOOR, name="worm", maxHealth=1)

    # Bow: a crawler on the far wall, shot from a distance.
    section("bow", 190)
    m.fill(198, 0, 200, FLOOR, "B")
    m.stand("WallCrawlerEnemy", 196, FLOOR, name="target", maxHealth=1, moveX=0)

    # The door.
    m.box("Door", 194, FLOOR, 1, 16, 24, name="door")

    start_col = sections[start] if start else sections["run"]
    start_row = FLOOR
    while m.at(start_col, start_row - 1) != ".":
        start_row -= 1
    while m.at(start_col, start_row) == ".":
        start_row += 1
    hero(m, start_col, start_row)
    flow(m)
    m.properties = {"NextLevel": File(next_level("tour")), "animations": File("animations.json")}
    backdrop(m, FLOOR)
    return m, sections


def second():
    """A short second level: a climb over a few platforms to a door that leads back to the tour.
    Each plank is two tiles above the last, within a plain jump (38 units)."""
    m = Map(60, 20)
    ground(m, 0, 60, 16)
    m.fill(0, 0, 1, 16, "B")
    m.fill(59, 0, 60, 16, "B")
    for col, row in ((9, 14), (15, 12), (21, 10)):
        m.fill(col, row, col + 4, row + 1, "=")
    ground(m, 27, 40, 9)
    m.stand("WormEnemy", 34, 9, name="guard", maxHealth=1)
    m.box("Checkpoint", 29, 9, 1, 16, 32)
    hero(m, 3, 16)
    m.box("Door", 56, 16, 1, 16, 24)
    flow(m)
    m.properties = {"NextLevel": File(next_level("second"))}
    backdrop(m, 16)
    return m


def stress():
    """A large map for benchmarks: stacked corridors full of worms, crawlers and moving platforms."""
    rng = random.Random(7)
    width, height = 400, 120
    m = Map(width, height)
    m.fill(0, 0, width, 1, "B")
    m.fill(0, height - 1, width, height, "B")  # closed below, so crawlers never crawl off the map
    m.fill(0, 0, 1, height, "B")
    m.fill(width - 1, 0, width, height, "B")
    for floor in range(12, height, 12):
        m.fill(1, floor, width - 1, floor + 1, "#")
        # openings so things fall from corridor to corridor
        for hole in range(rng.randrange(8, 20), width - 8, rng.randrange(30, 50)):
            m.fill(hole, floor, hole + 2, floor + 1, ".")
        for x in range(14, width - 6, 9):
            kind = rng.random()
            if kind < 0.45:
                m.stand("WormEnemy", x, floor)
            elif kind < 0.75:
                m.fill(x, floor - 1, x + 2, floor, "B")
                m.stand("WallCrawlerEnemy", x, floor - 1)
        for x in range(10, width - 20, 24):
            m.fill(x, floor - 5, x + 1, floor - 4, "|")
            m.fill(x + 12, floor - 5, x + 13, floor - 4, "|")
            m.hang("MovingPlatform", x + 2, floor - 5, 2, 32, 8)
        for x in range(16, width - 10, 40):
            m.hang("FallingPlatform", x, floor - 3, 2, 32, 8)
    m.stand("Player", 4, 12)
    return m


def export_tmj(tmx, tmj):
    """Converts with Tiled itself, when it is installed (see the level notes in levels/README.md)."""
    tiled = shutil.which("tiled")
    if not tiled:
        print("tiled not installed: skipped", tmj)
        return
    home = "/tmp/ledge-tiled-home"
    os.makedirs(os.path.join(home, "run"), mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"), QT_QPA_PLATFORM="offscreen")
    subprocess.run([tiled, "--export-map", "json", os.path.abspath(tmx), os.path.abspath(tmj)], check=True, env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--start", help="tour section the player starts at")
    parser.add_argument("--out", help="folder to write into (needed with --start)")
    args = parser.parse_args()
    if args.start:
        out = args.out or "/tmp/ledge-levels"
        os.makedirs(out, exist_ok=True)
        for name in ["tiles.tsx", "tiles.png", "hills.png", "animations.json"] + [
                f"{level}.tmx" for level in kit.play_order() if level != "tour"]:
            shutil.copy(os.path.join(LEVELS, name), out)
        m, _ = tour(args.start)
        with open(os.path.join(out, "tour.tmx"), "w") as f:
            f.write(m.tmx())
        return
    m, sections = tour()
    with open(os.path.join(LEVELS, "tour.tmx"), "w") as f:
        f.write(m.tmx())
    export_tmj(os.path.join(LEVELS, "tour.tmx"), os.path.join(LEVELS, "tour.tmj"))
    with open(os.path.join(LEVELS, "second.tmx"), "w") as f:
        f.write(second().tmx())
    with open(os.path.join(LEVELS, "stress.tmx"), "w") as f:
        f.write(stress().tmx())
    for name, build in lessons.LEVELS.items():
        with open(os.path.join(LEVELS, f"{name}.tmx"), "w") as f:
            f.write(build().tmx())
    print("sections:", " ".join(f"{k}={v}" for k, v in sections.items()))


if __name__ == "__main__":
    main()
