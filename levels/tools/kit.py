"""Pieces the demo levels share: ground, pits, the backdrop, the player with its arrow, the
level's flow (fades, respawn), written with tiledmap.Map."""
import os
import re

from tiledmap import File, Ref

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "content"))


def play_order():
    """The built-in levels in play order, as the table in src/content/LevelBuiltin.cpp lists them
    (the one list of them): each door leads to the next, the last one's back to the first."""
    with open(os.path.join(CONTENT, "LevelBuiltin.cpp")) as f:
        table = f.read().split("kLevels[] = {", 1)[1].split("};", 1)[0]
    return re.findall(r'\{"([a-z0-9_-]+)",', table)


def next_level(name):
    """The map the door of level `name` leads to."""
    order = play_order()
    return order[(order.index(name) + 1) % len(order)] + ".tmx"

SKY = "#28324e"


def backdrop(m, floor):
    """Dusk sky and far hills scrolling at half speed, the hills' feet hidden behind the ground
    whose top row is `floor`."""
    m.background = SKY
    m.backdrop = {"source": "hills.png", "w": 256, "h": 96, "offsety": (floor + 1) * 16 - 96, "parallaxx": 0.5}


def ground(m, x0, x1, top):
    """Solid ground in columns x0..x1-1 from row `top` down to the map's bottom."""
    m.fill(x0, top, x1, m.height, "#")


def pit(m, x0, x1, floor, ladder_col=None):
    """A floored pit between two walls, with a ladder up beside its right wall (or in column
    `ladder_col`) so a fall is not the end."""
    ground(m, x0, x1, floor)
    wall_top = floor
    while m.at(x1, wall_top - 1) != ".":
        wall_top -= 1
    col = x1 - 1 if ladder_col is None else ladder_col
    m.fill(col, wall_top - 2, col + 1, floor, "H")


def arrow(m):
    """The bow's arrow as a template of the level: its solid_layer is the Solid layer alone, since a
    projectile stops only on the highest layer of its set (with "Solid,MovingSolid" arrows would
    fly through the terrain)."""
    m.add("Projectile", 0, 0, name="arrow", layer="Templates", Speed="4,0", DamageOnHit=1, solid_layer="Solid")


def hero(m, col, row):
    """The player standing on row `row` in column `col`, its bow loaded with the level's arrow."""
    arrow(m)
    return m.stand("Player", col, row, name="player", projectile=Ref("arrow"))


def flow(m):
    """A fade on death and on the way out, and falling platforms put back on respawn."""
    m.add("ScreenFader", 0, 0, name="fader")
    m.add("GameManager", 8, 0, name="manager",
          OnPlayerDeadEvents="fader:ScreenFader.FadeIn",
          OnPlayerRespawnEvents="fader:ScreenFader.FadeOut; manager:GameManager.ResetFallingPlatforms",
          NextLevelEvents="fader:ScreenFader.FadeIn")


def checkpoint(m, col, row, name=""):
    """A checkpoint flag standing on row `row` in column `col`."""
    return m.box("Checkpoint", col, row, 1, 16, 32, name=name)


def door(m, col, row, level):
    """The way out of level `level`, to the next one."""
    m.properties["NextLevel"] = File(next_level(level))
    return m.box("Door", col, row, 1, 16, 24, name="door")


def walls_and_sky(m, floor):
    """Brick walls at both ends of the map, the backdrop and the flow."""
    m.fill(0, 0, 1, m.height, "B")
    m.fill(m.width - 1, 0, m.width, m.height, "B")
    backdrop(m, floor)


if __name__ == "__main__":
    print(" ".join(play_order()))  # the built-in levels, for scripts (.ci/run soaks each)
