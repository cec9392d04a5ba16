"""The first levels: each teaches one move on its own, in the order they are met (run and jump;
walls; dash; ladders and ledges; moving and falling platforms; enemies and the bow). The tour and
the second level then combine them. Reach at default tuning: a jump rises 38 units (2.4 tiles)
when held, a spring throws 46 (55 with jump held); a tile is 16 units."""
from kit import checkpoint, door, flow, ground, hero, pit, walls_and_sky
from tiledmap import Map

H = 18  # map height in tiles
F = 14  # the top row of the ground at the start


def steps():
    """Run and jump: steps up, gaps over shallow pits (a fall only costs a jump back out), planks
    to jump up through, a longer gap at the end."""
    m = Map(80, H)
    walls_and_sky(m, F)
    ground(m, 0, 12, F)
    ground(m, 12, 16, F - 1)            # a step of one tile
    ground(m, 16, 22, F - 3)            # and one of two: a full jump
    ground(m, 22, 26, F)
    ground(m, 26, 28, F + 2)            # a gap of two over a shallow pit
    ground(m, 28, 36, F)
    ground(m, 36, 39, F + 2)            # a gap of three: a running jump
    ground(m, 39, 47, F)
    checkpoint(m, 41, F)
    for col, row in ((47, F - 2), (51, F - 4)):
        m.fill(col, row, col + 3, row + 1, "=")   # planks to jump up through
    ground(m, 47, 55, F + 2)
    ground(m, 55, 62, F - 5)
    ground(m, 62, 80, F)
    m.fill(69, F - 2, 71, F, "B")       # a low wall to hop
    hero(m, 3, F)
    door(m, 76, F, "steps")
    flow(m)
    return m


def chimney(m, wall, floor, height, plateau_end):
    """A chimney two tiles wide, climbed by wall jumps: its left wall in column `wall` hangs
    `height` tiles down to two tiles above the floor (the way in is under it), its right side is
    the face of a plateau `height` - 3 tiles high that reaches to `plateau_end`."""
    ground(m, wall - 4, wall + 3, floor)
    m.fill(wall, floor - height, wall + 1, floor - 2, "B")
    ground(m, wall + 3, plateau_end, floor - height + 3)


def walls():
    """Walls: two chimneys to climb by wall jumps, the second one taller, a checkpoint between."""
    m = Map(56, 20)
    floor = 16
    walls_and_sky(m, floor)
    ground(m, 0, 8, floor)
    chimney(m, 12, floor, 9, 26)
    checkpoint(m, 17, floor - 6)
    chimney(m, 30, floor, 13, 44)
    ground(m, 44, 56, floor)
    hero(m, 3, floor)
    door(m, 51, floor, "walls")
    flow(m)
    return m


def dash():
    """Dash: a gap too wide to jump, a wall too high to jump (a dash up), and a gap wider still with
    a refill over its middle: dash, refill, dash again. The pits have ladders out."""
    m = Map(68, 20)
    floor = 16
    walls_and_sky(m, floor)
    ground(m, 0, 14, floor)
    ground(m, 20, 30, floor)
    pit(m, 14, 20, floor + 3)                   # six tiles: a jump and a dash
    checkpoint(m, 22, floor)
    ground(m, 30, 40, floor - 3)                # three tiles up: a jump and a dash up
    checkpoint(m, 33, floor - 3)
    ground(m, 48, 68, floor - 3)
    m.box("Refill", 44, floor - 5, 1, 10, 10)
    pit(m, 40, 48, floor + 3)                   # eight tiles: dash, refill, dash
    hero(m, 3, floor)
    door(m, 62, floor - 3, "dash")
    flow(m)
    return m


LEVELS = {"steps": steps, "walls": walls, "dash": dash}
