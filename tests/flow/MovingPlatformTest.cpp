/*
 * Moves a platform through small scenes and checks, frame by frame, where it, its riders and its
 * squashed sprite end up. In each step the platform first lists the actors standing on it, then
 * takes whole pixels sideways and after that vertically, carrying the listed actors along; a
 * bumper in the way turns the blocked axis round. The first tests use bare actors and look at the
 * counter, the rider list and the scale. The later ones put the real player on the platform and
 * play input through PlayerScenario, where the order of listing, carrying and jumping becomes
 * visible.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FlowWorld.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// Remembers where the platform stood each time the actor was moved sideways.
class SideMover : public Actor {
  public:
    LEDGE_COMPONENT(SideMover)
    const GameObject* platform = nullptr;
    // Gets one entry per call, so its size also tells how often the actor was moved.
    std::vector<Vec2> platformAtMove;
    bool MoveHExact(int n) override {
        platformAtMove.push_back(platform->position().xy());
        return Actor::MoveHExact(n);
    }
};

TEST(MovingPlatform, SubPixelCounterMovesEverySecondFrameAtHalfAPixel) {
    Scene scene;
    // 1/64 is exact in binary, so 32 units a second give exactly 0.5 a frame and no rounding error
    // can shift the pattern.
    scene.setDeltaTime(1.0f / 64.0f);
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {32, 0});
    std::vector<float> moved;
    for (int i = 0; i < 6; ++i) {
        const float before = pos(platform).x;
        scene.step();
        moved.push_back(pos(platform).x - before);
    }
    // A counter of 0.5 takes no pixel and is kept; the next frame brings it to 1.0, which takes
    // one and leaves 0. Rounding a half upwards would start the list with 1 instead.
    EXPECT_EQ(moved, (std::vector<float>{0, 1, 0, 1, 0, 1}));
}

TEST(MovingPlatform, BumperStopsThePixelReversesAndSquashesTheHolder) {
    Scene scene;
    // Right face starts at 16; the bumper's left face at 18.25 is found once the face is at 18.
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {60, 0});
    addBumper(scene, {22.25f, 0}, {8, 8});
    const GameObject& holder = *platform.SpriteHolder;

    // At 60 units a second each step is one pixel, so two steps bring the right face from 16 to
    // 18, a quarter unit short of the bumper.
    scene.step();
    scene.step();
    EXPECT_EQ(pos(platform).x, 2.0f);
    EXPECT_EQ(holder.localScale(), Vec3(1, 1, 1));

    scene.step(); // the reversal: no pixel taken
    EXPECT_EQ(pos(platform).x, 2.0f);
    EXPECT_EQ(platform.Speed.x, -60.0f);
    // The blocked pixel is dropped with the turn; left in the counter, it would work against the
    // first pixel of the way back.
    EXPECT_EQ(platform.movementCounter.x, 0.0f);
    EXPECT_EQ(pos(platform).y, 0.0f);

    // The easing runs in the reversal's own late step, so 1.2 is never shown.
    const float expected[] = {1.16f, 1.12f, 1.08f, 1.04f, 1.0000002f};
    EXPECT_FLOAT_EQ(holder.localScale().x, expected[0]);
    for (int i = 1; i < 5; ++i) {
        scene.step();
        EXPECT_FLOAT_EQ(holder.localScale().x, expected[i]) << "late step " << i;
        EXPECT_FLOAT_EQ(holder.localScale().y, expected[i]);
    }
    // Each late step takes off 0.04, and float rounding leaves the fifth result a hair above 1.
    // EXPECT_FLOAT_EQ would accept an exact 1 there too, so this line is what shows that a sixth
    // step is needed.
    EXPECT_NE(holder.localScale().x, 1.0f);
    scene.step();
    EXPECT_EQ(holder.localScale(), Vec3(1, 1, 1)) << "exactly 1 in the sixth late step";
    // Five steps have run since the reversal, four in the loop and one after it: 2 - 5 = -3.
    EXPECT_EQ(pos(platform).x, -3.0f) << "moving the other way since the step after the reversal";
}

TEST(MovingPlatform, StandingStillItStillListsRidersAndEasesItsSquash) {
    Scene scene;
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {0, 0});
    addActor(scene, {0, 4}, {8, 12});
    // Set by hand, because a platform without speed never reaches a bumper that would squash it.
    platform.SpriteScale = {1.2f, 1.2f};
    scene.step();
    EXPECT_EQ(pos(platform), Vec2(0, 0));
    EXPECT_EQ(platform.EntitiesOnTop.size(), 1u);
    EXPECT_FLOAT_EQ(platform.SpriteScale.x, 1.16f);
}

TEST(MovingPlatform, DiagonalMovesRidersSidewaysFirstAndReversesEachAxisAlone) {
    Scene scene;
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {60, 60});
    addBumper(scene, {0, 4.0f + 2.25f + 4.0f}, {64, 8}); // above: found once the top is at 6
    auto& rider = addActor<SideMover>(scene, {-40, -40}, {8, 12});
    rider.platform = &platform.gameObject();
    // The position is the middle of the 12 unit tall box, so y = 4 + 6 puts the feet on the
    // platform's top at 4.
    rider.gameObject().setPosition(Vec2{0, 4 + 6}); // standing on the platform, under the bumper
    rider.solid_layer = 0;                          // free to follow wherever the platform goes

    scene.step();
    ASSERT_EQ(rider.platformAtMove.size(), 1u);
    EXPECT_EQ(rider.platformAtMove[0], Vec2(1, 0)) << "moved sideways before the platform rose";
    EXPECT_EQ(pos(rider), Vec2(1, 11));

    // The second step brings the top to 6 and the third is blocked upwards only: x still reaches 3
    // while y stays at 2, and the rider ends at 10 + 2 = 12.
    stepFrames(scene, 2);
    EXPECT_EQ(platform.Speed, Vec2(60, -60)) << "only the vertical axis turned";
    EXPECT_EQ(pos(platform), Vec2(3, 2));
    EXPECT_EQ(pos(rider), Vec2(3, 12));
}

TEST(MovingPlatform, AnActorWithTwoCollidersInTheStripIsMovedOncePerPixel) {
    Scene scene;
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {60, 0});
    Actor& rider = addActor(scene, {-6, 4}, {4, 12});
    BoxCollider& second = rider.gameObject().addComponent<BoxCollider>();
    second.size = {4, 12};
    // The boxes are centred at x = -6 and x = 4, both above the platform, which spans -16 to 16.
    // An actor listed once per collider would be moved twice and end at -4.
    second.offset = {10, 0};
    scene.step();
    EXPECT_EQ(platform.EntitiesOnTop.size(), 1u);
    EXPECT_EQ(pos(rider).x, -5.0f);
}

TEST(MovingPlatform, AnActorReachedDuringTheMoveIsNotCarriedThatStep) {
    Scene scene;
    auto& platform = addMovingSolid<MovingPlatform>(scene, {0, 0}, {32, 8}, {0, 120}); // 2 px a frame
    Actor& above = addActor(scene, {0, 5}, {8, 12}); // one unit above the top: outside the strip
    // The top goes from 4 to 6 and passes the feet at 5 on the way. The list was made before the
    // first pixel, so the actor is neither listed nor lifted.
    scene.step();
    EXPECT_EQ(pos(platform).y, 2.0f);
    EXPECT_TRUE(platform.EntitiesOnTop.empty());
    EXPECT_EQ(pos(above).y, 11.0f) << "left where it was, now overlapping the platform";
}

TEST(MovingPlatform, WithoutAColliderItStandsStill) {
    Scene scene;
    GameObject& o = scene.createObject("bare platform");
    auto& platform = o.addComponent<MovingPlatform>();
    platform.Speed = {60, 60};
    scene.runCreation();
    // With a collider, five steps at this speed would bring it to (5, 5).
    stepFrames(scene, 5);
    EXPECT_EQ(pos(o), Vec2(0, 0));
}

// ---- as the player experiences it

const std::vector<std::string> kOpenRoom = {
    "#........................#", "#........................#", "#........................#",
    "#........................#", "##########################",
};

TEST(MovingPlatformRide, PlayerRidesBackAndForthBetweenBumpers) {
    Scene scene;
    buildAsciiLevel(scene, kOpenRoom);
    auto& platform = addMovingSolid<MovingPlatform>(scene, {120, 40}, {32, 8}, {45, 0});
    addBumper(scene, {40, 40}, {8, 8});  // right face at 44
    addBumper(scene, {200, 40}, {8, 8}); // left face at 196
    PlayerScenario p(scene, {120, 44});

    float minX = 1e9f, maxX = -1e9f;
    int reversals = 0;
    float lastSpeed = platform.Speed.x;
    for (int i = 0; i < 600; ++i) {
        const PlayerFrame& f = p.step();
        ASSERT_EQ(f.state, Player::States::Normal) << "frame " << i;
        ASSERT_EQ(f.feet.y, 44.0f) << "frame " << i;
        // An exact comparison works because platform and rider both move by whole pixels; a rider
        // carried one frame late would fail here.
        ASSERT_EQ(f.feet.x, pos(platform).x) << "frame " << i << ": the rider keeps its place";
        minX = std::min(minX, pos(platform).x);
        maxX = std::max(maxX, pos(platform).x);
        if (platform.Speed.x != lastSpeed) ++reversals;
        lastSpeed = platform.Speed.x;
    }
    // The platform reaches 16 to each side of its position, so the faces at 44 and 196 stop it at
    // 44 + 16 = 60 and 196 - 16 = 180.
    EXPECT_EQ(minX, 60.0f);
    EXPECT_EQ(maxX, 180.0f);
    // The first turn comes after 60 pixels, about 80 frames at 45 units a second, and each later
    // one after 120 pixels, about 160 frames. That makes four turns in 600 frames, the last near
    // frame 560, so a shorter loop could miss it.
    EXPECT_GE(reversals, 4);
}

TEST(MovingPlatformRide, PlayerRidesUpAndDownWithoutLosingTheFloor) {
    Scene scene;
    buildAsciiLevel(scene, kOpenRoom);
    auto& platform = addMovingSolid<MovingPlatform>(scene, {120, 30}, {32, 8}, {0, 40});
    addBumper(scene, {150, 70}, {64, 8}); // above: the top turns back at 66
    addBumper(scene, {150, 21}, {64, 4}); // below: the bottom turns back at 23, the top at 31
    PlayerScenario p(scene, {120, 34});
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 400; ++i) {
        const PlayerFrame& f = p.step();
        const float top = pos(platform).y + 4.0f;
        ASSERT_EQ(f.state, Player::States::Normal) << "frame " << i;
        // Near the upper turn the player's body is inside the bumper. Bumpers turn the platform
        // but do not hold back an actor, so the feet stay on the top there as well.
        ASSERT_EQ(f.feet.y, top) << "frame " << i;
        lowest = std::min(lowest, top);
        highest = std::max(highest, top);
    }
    EXPECT_EQ(lowest, 31.0f);
    EXPECT_EQ(highest, 66.0f);
}

TEST(MovingPlatformRide, RiderIsCarriedInTheFrameItJumps) {
    Scene scene;
    buildAsciiLevel(scene, kOpenRoom);
    auto& platform = addMovingSolid<MovingPlatform>(scene, {120, 40}, {32, 8}, {60, 0});
    PlayerScenario p(scene, {120, 44});
    p.hold({}, 3);
    const float before = p.feet().x;
    // The platform makes its list and moves before the player's jump lifts it off, so this frame
    // still includes the ride.
    const PlayerFrame& jump = p.step({.jump = true});
    EXPECT_GT(jump.speed.y, 0.0f);
    EXPECT_GT(jump.feet.y, 44.0f);
    EXPECT_EQ(jump.feet.x, before + 1.0f) << "listed before it left, so carried one pixel";
    p.step();
    EXPECT_EQ(p.last().feet.x, before + 1.0f) << "in the air it is no longer carried";
    // 3 + 1 + 1 = 5 steps at one pixel each: the platform kept its pace while the player was in
    // the air.
    EXPECT_EQ(pos(platform).x - 120.0f, 5.0f);
}

TEST(MovingPlatformRide, RiderHeldByAWallStaysAndFallsOnceThePlatformHasGone) {
    Scene scene;
    buildAsciiLevel(scene, kOpenRoom);
    auto& platform = addMovingSolid<MovingPlatform>(scene, {100, 40}, {32, 8}, {60, 0});
    // A wall hanging down to two units above the platform's top: the platform slides under it.
    addBox(scene, {150, 71}, {20, 50});
    PlayerScenario p(scene, {110, 44});
    // The wall's left face is at 140 and the player reaches 4 to each side, so it stops at 136, 26
    // pixels from its start.
    ASSERT_TRUE(p.stepUntil({}, 60, [](const PlayerFrame& f) { return f.feet.x == 136.0f; }));
    // After these steps the platform is near x = 146 and its left edge near 130, still under the
    // player's box from 132 to 140, so the player cannot fall yet.
    for (int i = 0; i < 20; ++i)
        p.step();
    EXPECT_EQ(p.last().feet, Vec2(136, 44)) << "held at the wall while the platform slides on";
    ASSERT_TRUE(p.stepUntil({}, 120, [](const PlayerFrame& f) { return f.feet.y == 16.0f; }))
        << "falls to the floor once the platform is gone";
    // The platform's left edge has to be past the player's right edge at 140 before there is
    // nothing left to stand on.
    EXPECT_GT(pos(platform).x - 16.0f, 136.0f + 4.0f);
    EXPECT_EQ(p.last().state, Player::States::Normal);
}

} // namespace
} // namespace ledge::test
