#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/EnemyKit.h"

namespace ledge::test {
namespace {

// One frame of a worm's walk: where it was at the end of the frame and where it was heading.
struct Step {
    float x;
    float y;
    int direction;
    bool onGround;
};

std::vector<Step> walk(Scene& scene, WormEnemy& w, int frames) {
    std::vector<Step> steps;
    for (int i = 0; i < frames; ++i) {
        scene.step();
        steps.push_back({pos(w).x, pos(w).y, w.direction(), w.onGround});
    }
    return steps;
}

// Positions (at the start of the frame) at which the worm turned from `from` to the other way.
std::vector<float> turnsFrom(const std::vector<Step>& steps, int from) {
    std::vector<float> at;
    for (std::size_t i = 1; i < steps.size(); ++i)
        if (steps[i - 1].direction == from && steps[i].direction == -from) at.push_back(steps[i - 1].x);
    return at;
}

TEST(Worm, PatrolsAPlatformFromEdgeToEdge) {
    // The platform runs from x = 96 to 224 with its top at y = 48; solid or one-way, both are ground.
    for (const char* platform : {"......########......", "......========......"}) {
        Scene scene;
        buildAsciiLevel(scene, {
                                   "....................",
                                   "....................",
                                   platform,
                                   "....................",
                                   "....................",
                               });
        WormEnemy& w = addWorm(scene, {160, 48});
        const std::vector<Step> steps = walk(scene, w, 1200);
        for (const Step& s : steps) {
            ASSERT_EQ(s.y, 51.0f) << platform << ": the worm never leaves the platform";
            ASSERT_TRUE(s.onGround) << platform;
        }
        // The probe half a tile plus 2 units ahead and a tile down leaves the platform (its 2 x 2
        // square no longer touches the edge) once the worm's position passes 215 going right or
        // 105 going left; the worm then turns in that very frame and slows down.
        const std::vector<float> right = turnsFrom(steps, 1), left = turnsFrom(steps, -1);
        ASSERT_GE(right.size(), 2u) << platform;
        ASSERT_GE(left.size(), 2u) << platform;
        for (float x : right)
            EXPECT_TRUE(x > 215.0f && x <= 217.0f) << platform << " turned right end at " << x;
        for (float x : left)
            EXPECT_TRUE(x < 105.0f && x >= 103.0f) << platform << " turned left end at " << x;
    }
}

// A worm that lands has no vertical speed left, so when its floor goes it starts falling from rest
// (900 per second squared: 15 in the first frame) instead of at its full fall speed at once.
TEST(Worm, LandsWithoutVerticalSpeedAndDropsFromRestWhenItsFloorGoes) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "..........", "..........", ".........."});
    GameObject& floor = addBox(scene, {80, 8}, {160, 16}); // top at 16
    WormEnemy& w = addWorm(scene, {80, 58});
    bool reachedFullFall = false;
    for (int i = 0; i < 120 && !(reachedFullFall && w.onGround); ++i) {
        scene.step();
        reachedFullFall = reachedFullFall || w.Speed.y == w.MaxFall;
    }
    ASSERT_TRUE(reachedFullFall) << "fell far enough to reach -160 before landing";
    ASSERT_TRUE(w.onGround);
    for (int i = 0; i < 10; ++i) {
        scene.step();
        EXPECT_EQ(w.Speed.y, 0.0f) << "frame " << i << " on the floor";
        EXPECT_EQ(pos(w).y, 19.0f);
    }
    floor.getComponent<BoxCollider>()->enabled = false;
    scene.step();
    EXPECT_FALSE(w.onGround);
    EXPECT_FLOAT_EQ(w.Speed.y, -w.Gravity * Scene::kFrameTime) << "from rest";
}

TEST(Worm, TurnsAtAWallTheFrameItsSideTouchesIt) {
    Scene scene;
    buildAsciiLevel(scene, {
                               "..........",
                               "#........#",
                               "##########",
                           }); // walls' faces at x = 16 and x = 144, floor at y = 16
    WormEnemy& w = addWorm(scene, {80, 16});
    const std::vector<Step> steps = walk(scene, w, 900);
    float lo = 1000, hi = -1000;
    for (const Step& s : steps) {
        lo = std::min(lo, s.x);
        hi = std::max(hi, s.x);
    }
    EXPECT_EQ(lo, 16.0f + 5.0f) << "stops with its box against the left wall";
    EXPECT_EQ(hi, 144.0f - 5.0f) << "stops with its box against the right wall";
    const std::vector<float> right = turnsFrom(steps, 1), left = turnsFrom(steps, -1);
    ASSERT_GE(right.size(), 2u);
    ASSERT_GE(left.size(), 2u);
    for (float x : right)
        EXPECT_EQ(x, 139.0f);
    for (float x : left)
        EXPECT_EQ(x, 21.0f);
}

TEST(Worm, ReachesItsWalkingSpeedAt400UnitsPerSecondSquared) {
    Scene scene;
    buildAsciiLevel(scene, {"....................", "####################"});
    WormEnemy& w = addWorm(scene, {160, 16});
    // The first frame draws the direction; from then on the speed rises by 400 / 60 per frame.
    scene.step();
    ASSERT_NE(w.direction(), 0);
    int frames = 1;
    while (std::fabs(w.Speed.x) < w.MaxRun && frames < 100) {
        scene.step();
        ++frames;
    }
    EXPECT_EQ(frames, 14) << "90 / (400 / 60) = 13.5 frames";
}

TEST(Worm, DeadWormSlidesToAHaltAndPlaysDeath) {
    Scene scene;
    buildAsciiLevel(scene, {"....................", "####################"});
    WormEnemy& w = addWorm(scene, {160, 16});
    stepFrames(scene, 30);
    ASSERT_NE(w.Speed.x, 0.0f);
    w.Die();
    int frames = 0;
    while (w.Speed.x != 0.0f && frames < 100) {
        scene.step();
        ++frames;
    }
    EXPECT_EQ(frames, 14);
    EXPECT_TRUE(w.myCollider->enabled) << "a dead worm keeps its collider";
    EXPECT_EQ(w.animator->currentState(), "Death");
    const float x = pos(w).x;
    stepFrames(scene, 30);
    EXPECT_EQ(pos(w).x, x);
}

TEST(Worm, DiesWhenPushedIntoSolid) {
    Scene scene;
    buildAsciiLevel(scene, {"....................", "####################"});
    WormEnemy& w = addWorm(scene, {160, 16});
    stepFrames(scene, 3);
    w.gameObject().setPosition(Vec2{pos(w).x, 18.0f}); // one unit deep in the floor
    scene.step();
    EXPECT_TRUE(healthOf(w).dead);
}

TEST(Worm, MissingSpriteHolderAndAnimatorAreOneLineEach) {
    Scene scene;
    buildAsciiLevel(scene, {"....................", "####################"});
    WormEnemy& w = addWorm(scene, {160, 16});
    scene.destroy(*w.SpriteHolder);
    stepFrames(scene, 60);
    EXPECT_EQ(scene.log().count("This enemy has no SpriteHolder"), 1u);
    EXPECT_EQ(scene.log().count("This enemy has no animator"), 1u);
    EXPECT_NE(pos(w).x, 160.0f) << "it walks on";
}

} // namespace
} // namespace ledge::test
