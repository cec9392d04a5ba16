// The fast paths of the collision world against plain definitions: the tile test (integer spans on
// whole-unit grids, edge tests elsewhere, cells kept as bits) against a cell-by-cell overlap, and the
// pooled grid of moving boxes against a scan of every box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Collider.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace ledge {
namespace {

// The overlap rule written out: some solid cell whose float edges origin + k * size touch the area.
bool cellByCell(const TilemapCollider& map, const Aabb& area) {
    // Each edge is computed from the origin by a single multiplication, not by adding cell sizes
    // up. The right edge of column x is therefore the same float as the left edge of column x + 1,
    // with no rounding gap between neighbours.
    const Vec2 o = map.origin();
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            if (!map.cell(x, y)) continue;
            const Aabb cell{o.x + static_cast<float>(x) * map.cellSize.x,
                            o.y + static_cast<float>(y) * map.cellSize.y,
                            o.x + static_cast<float>(x + 1) * map.cellSize.x,
                            o.y + static_cast<float>(y + 1) * map.cellSize.y};
            if (cell.overlaps(area)) return true;
        }
    return false;
}

// One row of the table below: where the map's object stands, its cell size, and the text printed
// when that case fails.
struct Grid {
    Vec2 position;
    Vec2 cellSize;
    const char* what;
};

// Areas around every cell edge of the map (on it, a hair either side), random ones, and odd ones.
std::vector<Aabb> probeAreas(const TilemapCollider& map, Random& random) {
    std::vector<Aabb> areas;
    const Vec2 o = map.origin();
    // Gives the value itself for side 0, else the adjacent float below or above it, the smallest
    // step by which an area can miss or reach an edge.
    auto near = [](float v, int side) {
        if (side == 0) return v;
        return std::nextafter(v, side < 0 ? -std::numeric_limits<float>::infinity()
                                          : std::numeric_limits<float>::infinity());
    };
    // Starts one column left of the map and ends one past its right edge: for 130 columns, k runs
    // -1, 2, 5 and so on up to 131.
    for (int k = -1; k <= map.width + 1; k += 3)
        for (int side = -1; side <= 1; ++side) {
            const float ex = near(o.x + static_cast<float>(k) * map.cellSize.x, side);
            // The remainder keeps k's sign, so a map 5 rows high gets row edges from -1 (k = -1)
            // to 6 (k = 20 gives 20 % 7), which covers both sides of the map as well as its inner
            // edges.
            const float ey = near(o.y + static_cast<float>(k % (map.height + 2)) * map.cellSize.y, side);
            areas.push_back({ex, ey, ex, ey});                         // a point on or beside a corner
            areas.push_back({ex, o.y, ex + 0.5f, o.y + 40.0f});         // left edge on a column edge
            areas.push_back({ex - 7.8f, ey - 11.8f, ex, ey});           // right and top edges on one
        }
    const float w = map.cellSize.x * static_cast<float>(map.width),
                h = map.cellSize.y * static_cast<float>(map.height);
    // Corners start up to 20 units outside the map, so some areas straddle its border or miss it
    // altogether.
    for (int i = 0; i < 3000; ++i) {
        const float x = o.x + random.range(-20.0f, w + 20.0f), y = o.y + random.range(-20.0f, h + 20.0f);
        areas.push_back({x, y, x + random.range(0.0f, 30.0f), y + random.range(0.0f, 30.0f)});
    }
    // Converting an infinite, NaN or huge float straight to an integer column is undefined in C++,
    // so these areas test the spans where no column number can represent the edge.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    areas.push_back({-inf, -inf, inf, inf});
    areas.push_back({-1e30f, -1e30f, -1e29f, 1e30f});
    areas.push_back({-1e30f, o.y + 1.0f, 1e30f, o.y + 2.0f});
    areas.push_back({nan, o.y, o.x + 5.0f, o.y + 5.0f});
    areas.push_back({o.x + 20.0f, o.y, o.x + 10.0f, o.y + 5.0f}); // left beyond right
    return areas;
}

TEST(TilemapArea, EveryGridAgreesWithTheCellByCellRule) {
    // In the last case the map starts 216 units below 2^24 = 16777216, so the limit falls inside
    // column 13. From there on adjacent floats are 2 apart, and adding 0.5 to an edge gives the
    // edge back.
    const Grid grids[] = {
        {{0.0f, 0.0f}, {16.0f, 16.0f}, "whole units, 16"},
        {{-7.0f, 3.0f}, {16.0f, 8.0f}, "negative whole-unit origin"},
        {{5.0f, 5.0f}, {1.0f, 1.0f}, "unit cells"},
        {{0.3f, -0.5f}, {16.0f, 16.0f}, "fractional origin"},
        {{0.0f, 0.0f}, {10.0f, 12.0f}, "cells not a power of two"},
        {{16777000.0f, 0.0f}, {16.0f, 16.0f}, "edges past 2^24"},
    };
    for (const Grid& g : grids) {
        Scene scene;
        GameObject& o = scene.createObject("tiles");
        o.setPosition(g.position);
        auto& map = o.addComponent<TilemapCollider>();
        map.cellSize = g.cellSize;
        map.resize(130, 5); // rows of three 64-bit words
        // The seed is fixed and taken anew for each grid, so every case has the same pattern of
        // solid cells and a failure repeats on the next run.
        Random random(7);
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) map.setCell(x, y, random.range(0, 3) == 0);
        // Set after the random fill, which would otherwise overwrite them. Column 63 is the last
        // bit of a row's first word and column 64 the first bit of its second.
        map.setCell(63, 2, true); // cells on both sides of a word boundary
        map.setCell(64, 2, true);
        scene.runCreation();
        int hits = 0;
        for (const Aabb& area : probeAreas(map, random)) {
            const bool expected = cellByCell(map, area);
            // Counts the areas that truly touch a solid cell. The check after the loop needs more
            // than 100 of them, since agreement on misses alone would prove little.
            hits += expected;
            ASSERT_EQ(map.overlaps(area), expected) << g.what << ": area " << area.left << ", " << area.bottom
                                                    << " - " << area.right << ", " << area.top;
            // The same columns at other heights, as an actor's step asks two at once: each answer is
            // the one its area gets alone.
            for (const Aabb& other : {Aabb{area.left, area.bottom - 1.0f, area.right, area.top - 1.0f},
                                      Aabb{area.left, -1e30f, area.right, 1e30f}}) {
                // hitA starts as the wrong answer, so a call that leaves it unwritten fails the
                // comparison.
                bool hitA = !expected, hitB = false;
                map.overlapsBoth(area, other, hitA, hitB);
                ASSERT_EQ(hitA, expected) << g.what;
                // The reference here is the single-area query, not the cell-by-cell rule: this
                // line checks that asking together changes nothing.
                ASSERT_EQ(hitB, map.overlaps(other)) << g.what;
            }
        }
        EXPECT_GT(hits, 100) << g.what;
    }
}

// One solid cell is followed while its parent moves, the cell size changes and the cell is
// cleared. The map is never resized or rebuilt in between, so each query has to reflect the
// current values.
TEST(TilemapArea, FollowsMovesCellSizesAndClearedCells) {
    Scene scene;
    GameObject& parent = scene.createObject("parent");
    GameObject& o = scene.createObject("tiles", &parent);
    auto& map = o.addComponent<TilemapCollider>();
    map.cellSize = {16.0f, 16.0f};
    map.resize(70, 3);
    map.setCell(66, 1, true); // [1056, 1072] x [16, 32]
    scene.runCreation();
    const Aabb area{1060.0f, 20.0f, 1061.0f, 21.0f};
    EXPECT_TRUE(map.overlaps(area));
    // The cell now spans 1056.5 to 1072.5, so the area at 1060 still hits. The next probe starts
    // at the old right edge, 1072, and lies inside the new one.
    parent.setPosition(Vec2{0.5f, 0.0f}); // a fractional origin takes the general path
    EXPECT_TRUE(map.overlaps(area));
    EXPECT_EQ(map.overlaps({1072.0f, 20.0f, 1072.2f, 21.0f}),
              cellByCell(map, {1072.0f, 20.0f, 1072.2f, 21.0f}));
    // The cell moves to 1036 to 1052, wholly left of the area.
    parent.setPosition(Vec2{-20.0f, 0.0f});
    EXPECT_FALSE(map.overlaps(area));
    // Assigned straight to the field. Column 66 now starts at 66 * 17 - 20 = 1102, so the cell has
    // jumped from the left of the area to its right.
    map.cellSize = {17.0f, 16.0f};
    EXPECT_EQ(map.overlaps(area), cellByCell(map, area));
    // Size and position return to those of the first query, which hit, so the miss below can come
    // only from the cleared cell.
    map.cellSize = {16.0f, 16.0f};
    parent.setPosition(Vec2{0.0f, 0.0f});
    map.setCell(66, 1, false);
    EXPECT_FALSE(map.overlaps(area));
}

// Every live, queryable box on a layer of the mask that overlaps the area, in creation order.
std::vector<Collider*> scanAll(const std::vector<BoxCollider*>& boxes, const Aabb& area, LayerMask mask) {
    // The result follows the order of the given vector, so the caller must keep that in creation
    // order.
    std::vector<Collider*> out;
    for (BoxCollider* b : boxes)
        if (inLayerMask(b->layer(), mask) && b->isQueryable() && b->overlaps(area)) out.push_back(b);
    return out;
}

// Each round moves about a third of the boxes, replaces ten, then compares 100 queries with the
// scan. The population is back at 300 before each batch of queries.
TEST(CollisionGrid, MovingRemovedAndAddedBoxesAreFoundAsByAFullScan) {
    Scene scene;
    Random random(11);
    std::vector<BoxCollider*> boxes;
    auto addBox = [&] {
        GameObject& o = scene.createObject("box");
        o.layer = random.range(0, 4);
        o.setPosition(Vec2{random.range(-200.0f, 3000.0f), random.range(-200.0f, 800.0f)});
        auto& b = o.addComponent<BoxCollider>();
        // Mostly small boxes, some spanning many cells of the grid.
        b.size = random.range(0, 10) == 0 ? Vec2{random.range(100.0f, 900.0f), random.range(100.0f, 400.0f)}
                                          : Vec2{random.range(1.0f, 20.0f), random.range(1.0f, 20.0f)};
        boxes.push_back(&b);
    };
    for (int i = 0; i < 300; ++i) addBox();
    scene.runCreation();
    for (int round = 0; round < 30; ++round) {
        for (BoxCollider* b : boxes)
            if (random.range(0, 3) == 0) {
                Vec3 p = b->gameObject().position();
                b->gameObject().setPosition(
                    Vec2{p.x + random.range(-90.0f, 90.0f), p.y + random.range(-90.0f, 90.0f)});
            }
        for (int i = 0; i < 10; ++i) {
            // The upper bound is exclusive, so k is a valid index. The vector never runs empty, as
            // it shrinks from 300 to 290 at most.
            const std::size_t k = static_cast<std::size_t>(random.range(0, static_cast<int>(boxes.size())));
            boxes[k]->gameObject().destroy();
            // Erasing shifts the later boxes down and keeps creation order; swapping with the last
            // would break the ordered comparison below. It also drops the pointer before the step
            // frees the box.
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(k));
        }
        scene.step(); // frees the destroyed boxes
        for (int i = 0; i < 10; ++i) addBox();
        scene.runCreation();
        for (int q = 0; q < 100; ++q) {
            const float x = random.range(-300.0f, 3100.0f), y = random.range(-300.0f, 900.0f);
            const Aabb area{x, y, x + random.range(0.0f, 300.0f), y + random.range(0.0f, 300.0f)};
            // The boxes lie on layers 0 to 3, so a random mask takes in each of them about half
            // the time, and some masks match no box at all.
            const LayerMask mask = random.nextU32();
            std::vector<Collider*> found;
            scene.collision().overlapAll(area, mask, found);
            const std::vector<Collider*> expected = scanAll(boxes, area, mask);
            // Compares the order as well as the contents: overlapAll must report boxes in creation
            // order.
            ASSERT_EQ(found, expected) << "round " << round << " query " << q;
            // Checks only whether a box is found, not which one.
            EXPECT_EQ(scene.collision().overlapArea({area.left, area.bottom}, {area.right, area.top}, mask) !=
                          nullptr,
                      !expected.empty());
        }
    }
}

// Two moves follow each other with no query between them, and the layer changes in the middle. The
// box must then be found at its last place under its last layer, and nowhere else.
TEST(CollisionGrid, ABoxMovedAgainOnAnotherLayerIsFoundThere) {
    Scene scene;
    GameObject& o = scene.createObject("box");
    o.layer = 1;
    o.addComponent<BoxCollider>().size = {4, 4};
    scene.runCreation();
    CollisionWorld& w = scene.collision();
    ASSERT_NE(w.overlapArea({-1, -1}, {1, 1}, layerBit(1)), nullptr); // placed
    o.setPosition(Vec2{100, 0});                                      // waits on layer 1
    o.layer = 2;
    o.setPosition(Vec2{200, 0}); // still waiting, now on layer 2 as well
    EXPECT_NE(w.overlapArea({199, -1}, {201, 1}, layerBit(2)), nullptr);
    // Asks both layers at the place in between, where an entry left over from the first move would
    // show up.
    EXPECT_EQ(w.overlapArea({99, -1}, {101, 1}, layerBit(1) | layerBit(2)), nullptr);
}

// The tile map covers 640 by 160 units on layer 3 and the boxes are strewn over the same ground on
// layers 2 to 4, so a query can meet tiles, boxes or both.
TEST(CollisionGrid, TwoAreasAskedTogetherFindWhatEachFindsAlone) {
    Scene scene;
    GameObject& tiles = scene.createObject("tiles");
    tiles.layer = 3;
    auto& map = tiles.addComponent<TilemapCollider>();
    map.cellSize = {16.0f, 16.0f};
    map.resize(40, 10);
    Random random(5);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) map.setCell(x, y, random.range(0, 4) == 0);
    for (int i = 0; i < 40; ++i) {
        GameObject& o = scene.createObject("box");
        o.layer = random.range(2, 5);
        o.setPosition(Vec2{random.range(0.0f, 640.0f), random.range(0.0f, 160.0f)});
        o.addComponent<BoxCollider>().size = {random.range(2.0f, 30.0f), random.range(2.0f, 30.0f)};
    }
    scene.runCreation();
    CollisionWorld& w = scene.collision();
    for (int q = 0; q < 2000; ++q) {
        const float x = random.range(-20.0f, 660.0f), y = random.range(-20.0f, 180.0f);
        const Aabb a{x, y, x + random.range(0.0f, 12.0f), y + random.range(0.0f, 12.0f)};
        const float dy = random.range(-20.0f, 20.0f);
        // Mostly the same columns; some pairs apart.
        const float dx = q % 5 == 0 ? random.range(-20.0f, 20.0f) : 0.0f;
        const Aabb b{a.left + dx, a.bottom + dy, a.right + dx, a.top + dy};
        // One layer of 2 to 4, with the tiles' layer added on every third query so that boxes and
        // tiles compete to be the first hit.
        const LayerMask mask = layerBit(random.range(2, 5)) | (q % 3 == 0 ? layerBit(3) : 0u);
        Collider *firstA = nullptr, *firstB = nullptr;
        w.overlapAreas(a, b, mask, firstA, firstB);
        // Pointers are compared, so the paired query must pick the same collider as the single
        // one, not merely agree that there is a hit.
        ASSERT_EQ(firstA, w.overlapArea(a, mask)) << "query " << q;
        ASSERT_EQ(firstB, w.overlapArea(b, mask)) << "query " << q;
    }
}

TEST(CollisionGrid, ANewOutlineIsFoundWhereItNowLies) {
    Scene scene;
    GameObject& o = scene.createObject("blade");
    auto& blade = o.addComponent<PolygonCollider>();
    blade.setPath(0, {{0, 0}, {4, 0}, {4, 4}});
    // A second collider at the origin. The last query expects nothing around x = 1 to 3, so this
    // box's default size must stay clear of that area.
    GameObject& other = scene.createObject("other");
    other.addComponent<BoxCollider>();
    scene.runCreation();
    CollisionWorld& w = scene.collision();
    EXPECT_EQ(w.overlapArea({1, 0}, {3, 1}, ~0u), &blade);
    blade.setPath(0, {{900, 0}, {904, 0}, {904, 4}}); // no move of its object, only a new outline
    EXPECT_EQ(w.overlapArea({901, 0}, {903, 1}, ~0u), &blade);
    // The old place must be empty too: finding the blade at 900 would not show that its former
    // entry is gone.
    EXPECT_EQ(w.overlapArea({1, 0}, {3, 1}, ~0u), nullptr);
}

} // namespace
} // namespace ledge
