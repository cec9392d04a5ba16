"""The first levels: each teaches one move on its own, in the order they are met (run and jump;
walls; dash; ladders and ledges; moving and falling platforms; enemies and the bow). The tour and
the second level then combine them. Reach at default tuning: a jump rises 38 units (2.4 tiles)
when held, a spring throws 46 (55 with jump held); a tile is 16 units."""
from kit import checkpoint, door, flow, ground, hero, walls
from tiledmap import Map

H = 18  # map height in tiles
F = 14  # the top row of the ground at the start


def steps():
    """Run and jump: steps up, gaps over shallow pits (a fall only costs a jump back out), planks
    to jump up through, a longer gap at the end."""
    m = Map(80, H)
    walls(m, F)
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


LEVELS = {"steps": steps}
