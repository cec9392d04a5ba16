/*
 * Pins how actors move through a scene in whole units: rounding of fractions, stops at walls,
 * one-unit steps, one-way platforms and the pushing of blocks. Most tests build a small scene from
 * boxes or text rows, call a move directly and read back the position, so no gravity runs between
 * the moves. A move returns true when something blocked it. The last two tests step the scene
 * instead, to let a block fall and land.
 */
#include <gtest/gtest.h>

#include "kinematics/Calc.h"
#include "kinematics/PushBlock.h"
#include "level/CollisionLayers.h"
#include "support/AsciiLevel.h"

namespace ledge::test {
namespace {

// An actor's position is the centre of its box, while addActor takes the middle of its lower edge:
// a 12 high actor standing at y = 17 reads 23. That is where the added 6 in the expectations comes
// from.
float x(const Actor& a) { return a.gameObject().position().x; }
float y(const Actor& a) { return a.gameObject().position().y; }

// The step is cut at the target from either side: 9 plus 3 would be 12 but gives 10.
TEST(Calc, ApproachNeverOvershoots) {
    EXPECT_EQ(Calc::Approach(0, 10, 3), 3);
    EXPECT_EQ(Calc::Approach(9, 10, 3), 10);
    EXPECT_EQ(Calc::Approach(0, -10, 3), -3);
    EXPECT_EQ(Calc::Approach(-9, -10, 3), -10);
    EXPECT_EQ(Calc::Approach(5, 5, 3), 5);
}

TEST(MoveH, SubPixelRemaindersRoundTiesToEven) {
    struct Case {
        float perCall;
        std::vector<int> steps;
    };
    // The rest of each rounding is carried to the next call. With 1.5 the first call moves 2 and
    // keeps -0.5, and the second makes 1.0 and moves 1. With 2.5 the first moves 2 and keeps 0.5,
    // so the second moves 3. These fractions are exact in binary, so the ties are real.
    for (const Case& c : {Case{0.5f, {0, 1, 0, 1}}, Case{1.5f, {2, 1, 2, 1}}, Case{2.5f, {2, 3, 2, 3}},
                          Case{-0.5f, {0, -1, 0, -1}}}) {
        // A new actor for each case starts with an empty counter, which the expected steps rely
        // on.
        Scene scene;
        Actor& a = addActor(scene, {0, 0}, {8, 12});
        for (int expected : c.steps) {
            float before = x(a);
            EXPECT_FALSE(a.MoveH(c.perCall));
            EXPECT_EQ(x(a) - before, static_cast<float>(expected)) << "per call " << c.perCall;
            EXPECT_LE(std::fabs(a.movementCounter.x), 0.5f);
        }
    }
}

TEST(MoveH, WallStopsAndClearsTheCounter) {
    Scene scene;
    // addBox takes the centre and the size, so this wall's left face is at 12 - 5 = 7, and the
    // actor's right edge is at 4.
    addBox(scene, {4.0f + 3.0f + 5.0f, 6.0f}, {10.0f, 40.0f}); // face 3 units right of the actor
    Actor& a = addActor(scene, {0, 0}, {8, 12});
    // A leftover is planted here to show that hitting the wall discards it; kept, it would add to
    // the next move.
    a.movementCounter.x = 0.3f;
    EXPECT_TRUE(a.MoveHExact(5));
    EXPECT_EQ(x(a), 3.0f);
    EXPECT_EQ(a.movementCounter.x, 0.0f);
}

// Floor at y = 16 with a one-unit step, a two-unit step and drops.
TEST(MoveH, ClimbsOneUnitStairsButNotTwo) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "##########"});
    addBox(scene, {60.0f + 10.0f, 16.5f}, {20.0f, 1.0f}); // one unit high, left face at x = 60
    addBox(scene, {100.0f + 10.0f, 18.0f}, {20.0f, 4.0f}); // two units above the step, face at x = 100
    Actor& a = addActor(scene, {50.0f, 16.0f}, {8, 12});
    EXPECT_FALSE(a.MoveHExact(10));
    EXPECT_EQ(y(a), 17.0f + 6.0f) << "rose one unit onto the step";
    EXPECT_EQ(x(a), 60.0f);
    EXPECT_TRUE(a.MoveHExact(60));
    // Half the actor's width is 4, so a face at x = 100 stops the centre at 96, after 36 of the 60
    // units.
    EXPECT_EQ(x(a), 96.0f) << "stopped at the two-unit step";
}

TEST(MoveH, WalksDownOneUnitDropsAndOffTwoUnitDrops) {
    Scene scene;
    addBox(scene, {0.0f, 7.5f}, {40.0f, 17.0f});   // top at y = 16, right end at x = 20
    addBox(scene, {40.0f, 7.0f}, {40.0f, 16.0f});  // top at y = 15 from x = 20 to 60
    addBox(scene, {90.0f, 6.0f}, {60.0f, 14.0f});  // top at y = 13 from x = 60
    Actor& a = addActor(scene, {10.0f, 16.0f}, {8, 12});
    // Both walks carry the whole 8 wide box past the edge: the centre goes from 10 to 30 here,
    // then to 70, with edges at 20 and 60.
    a.MoveHExact(20);
    EXPECT_EQ(y(a), 15.0f + 6.0f) << "stepped down one unit and stayed grounded";
    EXPECT_TRUE(a.OnGround());
    a.MoveHExact(40);
    EXPECT_EQ(y(a), 15.0f + 6.0f) << "a two-unit drop is walked off, not stepped down";
    EXPECT_FALSE(a.OnGround());
}

TEST(MoveV, OneWayStopsFallingButNotRising) {
    Scene scene;
    addBox(scene, {0.0f, -2.5f}, {40.0f, 1.0f}, Layer::OneWay); // top two units below the actor
    Actor& a = addActor(scene, {0.0f, 0.0f}, {8, 12});
    // Two of the five units are free before the feet meet the top at -2.
    EXPECT_TRUE(a.MoveVExact(-5));
    EXPECT_EQ(y(a), -2.0f + 6.0f);
    EXPECT_EQ(a.movementCounter.y, 0.0f);
    // The actor now spans -16 to -4, just below the platform. Rising 12 brings it to -4 to 8,
    // still overlapping the platform, and that must not block it either.
    a.gameObject().setPosition(Vec2{0.0f, -10.0f});
    EXPECT_FALSE(a.MoveVExact(12)) << "rising through a one-way platform";
    EXPECT_EQ(y(a), 2.0f);
}

// The pusher's right edge and the block's left edge both lie at x = 24, so the first unit of a
// move to the right already pushes. The optional wall stands at x = 40, flush with the block's
// right side.
struct PushFixture {
    Scene scene;
    Actor* pusher;
    PushBlock* block;
    PushFixture(bool blockFree = true) {
        buildAsciiLevel(scene, {"..........", "##########"});
        pusher = &addActor(scene, {20.0f, 16.0f}, {8, 12}, "pusher");
        pusher->canPushBlock = true;
        block = &addActor<PushBlock>(scene, {32.0f, 16.0f}, {16, 16}, "block", Layer::Solid);
        if (!blockFree) addBox(scene, {40.0f + 5.0f, 24.0f}, {10.0f, 16.0f}); // wall behind the block
    }
};

TEST(PushBlock, GroundedPusherMovesOneUnitWithTheBlock) {
    PushFixture f;
    // A push counts as not blocked, so the result is false even though only one of the three units
    // was made.
    EXPECT_FALSE(f.pusher->MoveHExact(3));
    EXPECT_EQ(x(*f.pusher), 21.0f) << "one unit, the rest is dropped";
    EXPECT_EQ(x(*f.block), 33.0f);
    EXPECT_TRUE(f.pusher->pushing);
}

TEST(PushBlock, APushedBlockClimbsAOneUnitStep) {
    PushFixture f;
    addBox(f.scene, {40.0f + 5.0f, 16.5f}, {10.0f, 1.0f}); // one unit high, against the block's right side
    EXPECT_FALSE(f.pusher->MoveHExact(1));
    EXPECT_EQ(f.block->gameObject().position().xy(), (Vec2{33.0f, 16.0f + 8.0f + 1.0f}));
    EXPECT_EQ(x(*f.pusher), 21.0f);
}

TEST(PushBlock, BlockedOrAirbornePusherDoesNotPush) {
    {
        PushFixture f(false);
        EXPECT_TRUE(f.pusher->MoveHExact(3));
        EXPECT_EQ(x(*f.pusher), 20.0f);
        EXPECT_EQ(x(*f.block), 32.0f);
        EXPECT_FALSE(f.pusher->pushing);
        EXPECT_EQ(f.pusher->movementCounter.x, 0.0f);
    }
    {
        PushFixture f;
        // The flag is cleared by hand while the pusher still stands on the floor, which shows that
        // the push goes by onGround itself.
        f.pusher->onGround = false;
        EXPECT_TRUE(f.pusher->MoveHExact(3));
        EXPECT_EQ(x(*f.block), 32.0f);
    }
}

TEST(PushBlock, StackedBlocksArePushedTogetherAndAPushingBlockNeverPushesItself) {
    PushFixture f;
    PushBlock& upper = addActor<PushBlock>(f.scene, {32.0f, 32.0f}, {16, 16}, "upper", Layer::Solid);
    // Scaled by 4 the pusher is 48 high. With its centre at 40 it spans 16 to 64, which covers
    // both blocks, at 16 to 32 and 32 to 48.
    f.pusher->gameObject().setLocalScale({1.0f, 4.0f, 1.0f}); // tall enough to touch both
    f.pusher->gameObject().setPosition(Vec2{20.0f, 16.0f + 24.0f});
    f.block->canPushBlock = true; // its own collider is on its solid layer
    EXPECT_FALSE(f.pusher->MoveHExact(1));
    EXPECT_EQ(x(*f.block), 33.0f);
    EXPECT_EQ(x(upper), 33.0f);
}

// A block that may push blocks finds its own collider in its push probe (its layer is in its
// solid_layer): it pushes the next block of a chain, and against a wall it stays, never pushing
// itself.
TEST(PushBlock, APushingBlockMovesTheNextOfAChainAndStopsAtAWall) {
    {
        PushFixture f;
        f.block->canPushBlock = true;
        // The next block's left edge is at 40, touching the first one's right side, so one unit
        // has to pass through the whole chain.
        PushBlock& next = addActor<PushBlock>(f.scene, {48.0f, 16.0f}, {16, 16}, "next", Layer::Solid);
        EXPECT_FALSE(f.pusher->MoveHExact(1));
        EXPECT_EQ(x(*f.pusher), 21.0f);
        EXPECT_EQ(x(*f.block), 33.0f);
        EXPECT_EQ(x(next), 49.0f);
        EXPECT_TRUE(f.pusher->pushing);
        EXPECT_TRUE(f.block->pushing);
    }
    {
        PushFixture f(false);
        f.block->canPushBlock = true;
        EXPECT_TRUE(f.pusher->MoveHExact(1));
        EXPECT_EQ(x(*f.pusher), 20.0f);
        EXPECT_EQ(x(*f.block), 32.0f);
        EXPECT_FALSE(f.pusher->pushing);
        EXPECT_FALSE(f.block->pushing);
    }
}

TEST(PushBlock, FallsAfterBeingPushedOffALedge) {
    Scene scene;
    buildAsciiLevel(scene, {"........", "........", "###....."});
    PushBlock& block = addActor<PushBlock>(scene, {40.0f, 16.0f}, {16, 16}, "block", Layer::Solid);
    // The block is put past the edge directly: its left side is at 57 - 8 = 49, leaving no ground
    // under it.
    block.gameObject().setPosition(Vec2{57.0f, 24.0f}); // left edge past the ledge at x = 48
    scene.step();
    EXPECT_LT(block.Speed.y, 0.0f);
    for (int i = 0; i < 5; ++i) scene.step();
    // Six steps have run by now, which make 0.1 s at 60 per second, so the speed grows by about 15
    // a step.
    EXPECT_NEAR(block.Speed.y, -90.0f, 0.01f) << "0.1 s of falling";
    for (int i = 0; i < 20; ++i) scene.step();
    // Another 20 steps at that rate would go far beyond 240, so this is the limit on falling
    // speed.
    EXPECT_EQ(block.Speed.y, -240.0f);
}

TEST(PushBlock, RestsOnAOneWayPlatform) {
    Scene scene;
    buildAsciiLevel(scene, {"....", "....", "===="});
    PushBlock& block = addActor<PushBlock>(scene, {32.0f, 20.0f}, {16, 16}, "block", Layer::Solid);
    // The block starts 4 units above the platform's top at y = 16, and 30 steps leave it time to
    // land and settle.
    stepFrames(scene, 30);
    EXPECT_EQ(block.gameObject().position().y, 16.0f + 8.0f);
    EXPECT_TRUE(block.onGround);
    EXPECT_EQ(block.Speed.y, 0.0f);
}

} // namespace
} // namespace ledge::test
