// The manager's tile size as its four readers see it: the ladder and ledge tests of the player and
// both enemies use 16 on an axis whose TileSize is zero or negative, exactly as with no manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/EnemyKit.h"
#include "level/GameManager.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

using Outcome = std::vector<float>;
using Play = std::function<Outcome(Scene&)>;

Outcome playWith(const Play& play, const Vec2* tileSize) {
    Scene scene;
    if (tileSize) {
        GameManager& gm = scene.createObject("game manager").addComponent<GameManager>();
        gm.TileSize = *tileSize;
        scene.runCreation();
    }
    return play(scene);
}

// Plays the scene without a manager and with managers whose TileSize is unset on one axis or both;
// each must come out the same. `other`, a real tile size, must change the outcome, or the scene
// would not depend on the tile size at all.
void expectUnsetTileSizeReadsAs16(const char* reader, const Play& play, Vec2 other) {
    const Outcome alone = playWith(play, nullptr);
    for (Vec2 unset : {Vec2{0, 0}, Vec2{-16, -16}, Vec2{0, 16}, Vec2{16, -1}, Vec2{16, 16}})
        EXPECT_EQ(playWith(play, &unset), alone) << reader << " with TileSize (" << unset.x << ", " << unset.y << ")";
    EXPECT_NE(playWith(play, &other), alone) << reader << ": the scene does not depend on the tile size";
}

TEST(TileSize, ZeroOrNegativeCountsAs16ForLaddersLedgesAndBothEnemies) {
    expectUnsetTileSizeReadsAs16(
        "ladder",
        [](Scene& scene) {
            // A ladder column at x [32, 48]; every column near it asked from two heights.
            buildAsciiLevel(scene, {"......", "..H...", "..H...", "..H...", "######"});
            PlayerScenario p(scene, {40, 16});
            Outcome found;
            for (float y : {16.0f, 40.0f}) {
                p.placeFeet({40, y});
                for (int x = 20; x <= 60; ++x)
                    for (int direction : {1, -1}) found.push_back(p.player.CanClimbLadder(x, direction));
            }
            return found;
        },
        {4, 4});
    expectUnsetTileSizeReadsAs16(
        "ledge",
        [](Scene& scene) {
            // A wall whose top corner is at (64, 64), the player beside it.
            buildAsciiLevel(scene, {"........", "....####", "....####", "....####", "########"});
            PlayerScenario p(scene, {59, 24});
            Outcome found;
            for (int y = 56; y <= 72; ++y)
                for (float x : {50.0f, 56.0f, 59.0f}) {
                    p.placeFeet({x, 24});
                    found.push_back(p.player.CanGrabLedge(y, 1));
                }
            return found;
        },
        {64, 64});
    expectUnsetTileSizeReadsAs16(
        "wall crawler",
        [](Scene& scene) {
            buildAsciiLevel(scene, {"..........", "..........", "....##....", "....##....", "..........",
                                    "..........", ".........."});
            WallCrawlerEnemy& c = addCrawler(scene, {72, 84}, {.moveX = 1});
            Outcome path;
            for (int f = 0; f < 240; ++f) {
                scene.step();
                path.push_back(pos(c).x);
                path.push_back(pos(c).y);
            }
            return path;
        },
        {4, 4});
    expectUnsetTileSizeReadsAs16(
        "worm",
        [](Scene& scene) {
            buildAsciiLevel(scene, {"....................", "....................", "......########......",
                                    "....................", "...................."});
            WormEnemy& w = addWorm(scene, {160, 48});
            Outcome path;
            for (int f = 0; f < 240; ++f) {
                scene.step();
                path.push_back(pos(w).x);
                path.push_back(pos(w).y);
            }
            return path;
        },
        {64, 64});
}

} // namespace
} // namespace ledge::test
