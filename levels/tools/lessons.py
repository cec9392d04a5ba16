"""The first levels: each teaches one move on its own, in the order they are met (run and jump;
walls; dash; ladders and ledges; moving and falling platforms; enemies and the bow). The tour,
the second level and the summit (here too) then combine them. Reach at default tuning: a jump
rises 38 units (2.4 tiles) when held, a spring throws 46 (55 with jump held); a tile is 16 units."""
from kit import checkpoint, door, flow, ground, hero, pit, walls_and_sky
from tiledmap import Map

H = 18  # map height in tiles
F = 14  # the top row of the ground at the start


def steps():
    """Run and jump: steps up, gaps over shallow pits (a fall only costs a jump back out), planks
    to jump up through, a low wall at the end."""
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
    ground(m, 19, 30, floor)
    pit(m, 14, 19, floor + 3)                   # five tiles: a jump and a dash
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


def climb():
    """Ladders and ledges: a ladder up a wall, a wall three tiles high to hang from and climb, a
    taller ladder, and a last ledge up to the door. Each ladder reaches two tiles above its wall."""
    m = Map(67, 20)
    floor = 16
    walls_and_sky(m, floor)
    ground(m, 0, 10, floor)
    m.fill(9, floor - 8, 10, floor, "H")
    ground(m, 10, 20, floor - 6)
    ground(m, 20, 26, floor - 3)
    ground(m, 26, 36, floor - 6)                 # three tiles up from the dip: hang and climb
    checkpoint(m, 29, floor - 6)
    ground(m, 36, 40, floor)
    m.fill(39, floor - 11, 40, floor, "H")
    ground(m, 40, 50, floor - 9)
    checkpoint(m, 43, floor - 9)
    ground(m, 50, 56, floor - 6)
    ground(m, 56, 67, floor - 9)
    hero(m, 3, floor)
    door(m, 61, floor - 9, "climb")
    flow(m)
    return m


def rides():
    """Moving and falling ground: a spring up a wall too high to jump (dropped onto from a
    step, jump held), a ferry across a pit, a lift
    up to a shelf, falling platforms over a pit, a checkpoint before each ride."""
    m = Map(62, 20)
    floor = 16
    high = floor - 3                            # the top of the wall behind the spring
    shelf = high - 7                            # where the lift goes
    walls_and_sky(m, floor)
    ground(m, 0, 4, floor - 2)
    ground(m, 4, 8, floor)
    m.box("Spring", 5, floor, 1, 16, 8)         # dropped onto from the step
    ground(m, 8, 14, high)
    checkpoint(m, 11, high)
    ground(m, 26, 30, high)
    pit(m, 14, 26, floor + 3, ladder_col=23)
    m.fill(14, high, 15, high + 1, "|")
    m.fill(25, high, 26, high + 1, "|")
    m.hang("MovingPlatform", 15, high, 3, 48, 8, name="ferry", Speed="40,0")
    checkpoint(m, 27, high)
    m.fill(30, high - 9, 32, high - 8, "|")
    m.fill(30, high, 32, high + 1, "|")
    ground(m, 30, 32, high + 1)                 # the shaft's floor
    m.box("MovingBlock", 30, high - 4, 2, 32, 16, name="lift", Speed="0,-30")  # half-way, going down
    ground(m, 32, 40, shelf)
    checkpoint(m, 35, shelf)
    ground(m, 53, 62, shelf)
    for i, col in enumerate((41, 45, 49)):      # a running jump apart
        m.hang("FallingPlatform", col, shelf, 2, 32, 8, name=f"crumble{i + 1}")
    pit(m, 40, 53, floor)
    hero(m, 2, floor - 2)
    door(m, 57, shelf, "rides")
    flow(m)
    return m


def hunt():
    """Enemies and the bow: spikes to jump over, a worm struck down with the sword, a crawler shot
    from a distance, a crawler circling a block to pass underneath, and a potion for the hurt."""
    m = Map(72, H)
    walls_and_sky(m, F)
    ground(m, 0, 10, F)
    ground(m, 10, 14, F + 1)
    m.box("Spike", 11, F + 1, 2, 32, 8, direction="Up")
    ground(m, 14, 72, F)
    checkpoint(m, 16, F)
    m.fill(22, F - 1, 23, F, "B")               # the worm's pen: low walls turn it
    m.fill(32, F - 1, 33, F, "B")
    m.stand("WormEnemy", 27, F, name="worm", maxHealth=1)
    m.stand("WallCrawlerEnemy", 42, F, name="target", maxHealth=1, moveX=0)
    checkpoint(m, 46, F)
    m.fill(53, F - 2, 56, F - 1, "B")           # a crawler circles it: pass under with care
    m.stand("WallCrawlerEnemy", 54, F - 2, name="crawler")
    m.stand("HealthPotion", 61, F)
    hero(m, 3, F)
    door(m, 67, F, "hunt")
    flow(m)
    return m


def summit():
    """The last level: the moves together, climbing all the way — a chimney, a dash over a gap, a
    tall ladder, a crawler shot on the shelf above, falling platforms to the door."""
    m = Map(66, 24)
    floor = 20
    plateau = floor - 6                          # the chimney's top
    shelf = plateau - 6                          # up the ladder
    walls_and_sky(m, floor)
    ground(m, 0, 4, floor)
    chimney(m, 8, floor, 9, 20)
    checkpoint(m, 13, plateau)
    ground(m, 25, 34, plateau)
    pit(m, 20, 25, floor)                        # five tiles: a jump and a dash
    m.fill(33, shelf - 2, 34, plateau, "H")
    ground(m, 34, 44, shelf)
    checkpoint(m, 36, shelf)
    m.stand("WallCrawlerEnemy", 42, shelf, name="sentry", maxHealth=1, moveX=0)
    ground(m, 53, 66, shelf)
    for i, col in enumerate((45, 49)):
        m.hang("FallingPlatform", col, shelf, 2, 32, 8, name=f"crumble{i + 1}")
    pit(m, 44, 53, floor)
    hero(m, 2, floor)
    door(m, 60, shelf, "summit")
    flow(m)
    return m


LEVELS = {"steps": steps, "walls": walls, "dash": dash, "climb": climb, "rides": rides, "hunt": hunt,
          "summit": summit}
