// Wall slide, cling and wall jumps. The player starts on a floor board against a wall; taking the
// board away drops it down the wall with a full wall-slide time.
#include <gtest/gtest.h>

#include "level/CollisionLayers.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// A tall shaft whose right wall's face is at x = 128.
std::vector<std::string> shaft() {
    // Twenty rows of 16 units: the floor's top is at 16 and the shaft is open up to 320, which
    // leaves room for long slides.
    std::vector<std::string> rows(19, "........#");
    rows.push_back("#########");
    return rows;
}

constexpr float kWallFace = 128.0f;

struct AgainstWall {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, shaft());
    // The board's centre is at y 279 and its height is 2, so its top is at 280, the height of the
    // player's feet; it reaches from x 96 to the wall at 128.
    GameObject& board = addBox(scene, {112.0f, 279.0f}, {32.0f, 2.0f}, Layer::Solid, "board");
    PlayerScenario p{scene, {kWallFace - 4.0f, 280.0f}};

    AgainstWall() {
        p.hold({.x = 1}, 3);
        // Switching off the collider takes the support away without a frame passing, so a test's
        // first step is the first one in the air.
        board.getComponent<BoxCollider>()->enabled = false;
    }
};

// The allowed fall speed runs linearly from WallSlideStartMax with the full time left to MaxFall
// with none: halfway between -20 and -160 it is -90.
float slideLimit(const Player& pl) {
    float f = pl.wallSlideLeft() / pl.WallSlideTime;
    return pl.MaxFall + (pl.WallSlideStartMax - pl.MaxFall) * f;
}

TEST(PlayerWallSlide, BrakesTheFallToMinus20ThenRelaxesToMaxFallOverTheSlideTime) {
    AgainstWall w;
    w.p.step({.x = 1});
    EXPECT_EQ(w.p.last().animation, "WallSlide");
    EXPECT_EQ(w.p.player.wallSlideDir, 1);
    // One frame of gravity gives -15, which is still slower than the -20 limit, so the limit first
    // shows in the loop below.
    EXPECT_FLOAT_EQ(w.p.last().speed.y, -15.0f);
    for (int k = 1; k <= 36; ++k) {
        w.p.step({.x = 1});
        EXPECT_FLOAT_EQ(w.p.last().speed.y, slideLimit(w.p.player)) << "slide frame " << k;
    }
    EXPECT_NEAR(w.p.last().speed.y, -90.0f, 0.01f) << "0.6 s into the slide";
    w.p.hold({.x = 1}, 37); // 73 drains: 1.2 s stays positive for 72 of them
    EXPECT_EQ(w.p.player.wallSlideLeft(), 0.0f);
    EXPECT_FLOAT_EQ(w.p.last().speed.y, -160.0f) << "after 1.2 s the slide no longer slows the fall";
    EXPECT_FALSE(w.p.last().onGround);
    EXPECT_EQ(w.p.last().feet.x, kWallFace - 4.0f) << "still at the wall";
}

TEST(PlayerWallSlide, HoldingDownOrAwayGivesTheFullFall) {
    // One input holds down while pressing into the wall, the other holds no direction.
    for (PlayerInput in : {PlayerInput{.x = 1, .y = -1}, PlayerInput{}}) {
        AgainstWall w;
        w.p.hold(in, 20);
        EXPECT_EQ(w.p.player.wallSlideDir, 0);
        EXPECT_EQ(w.p.last().animation, "Fall");
        // A slide would have allowed about -57 by now: 19 drains leave 0.883 of 1.2 s, and -160 +
        // 140 * 0.736 = -56.9.
        EXPECT_LT(w.p.last().speed.y, -100.0f);
    }
}

TEST(PlayerCling, PushingAwayInTheAirHoldsThePlayerAtTheWallForEightFrames) {
    AgainstWall w;
    w.p.hold({}, 7); // in the air, past the grace time
    const float x = w.p.last().position.x;
    // 0.125 s is 7.5 frames, so the timer is still above zero after seven steps and runs out
    // during the eighth.
    for (int k = 0; k < 8; ++k) {
        w.p.step({.x = -1});
        EXPECT_EQ(w.p.last().speed.x, 0.0f) << "cling frame " << k;
        EXPECT_EQ(w.p.last().position.x, x);
        EXPECT_LT(w.p.last().speed.y, 0.0f) << "gravity still acts";
    }
    w.p.step({.x = -1});
    EXPECT_FLOAT_EQ(w.p.last().speed.x, -1000.0f * 0.65f / 60.0f) << "0.125 s ran out on the 8th frame step";
    // One cling per wall contact: back at the wall and pushing away again does not stick.
    w.p.hold({.x = 1}, 10);
    w.p.hold({}, 1);
    EXPECT_NE(w.p.step({.x = -1}).speed.x, 0.0f);
}

TEST(PlayerCling, AJumpDuringTheClingIsAWallJump) {
    AgainstWall w;
    w.p.hold({}, 7);
    w.p.hold({.x = -1}, 3);
    w.p.step({.x = -1, .jump = true});
    EXPECT_FLOAT_EQ(w.p.last().speed.x, -130.0f);
    EXPECT_FLOAT_EQ(w.p.last().speed.y, 135.0f);
}

TEST(PlayerWallJump, HoldingTowardTheWallIsOverriddenForTenFrames) {
    AgainstWall w;
    w.p.hold({.x = 1}, 10);
    w.p.step({.x = 1, .jump = true});
    EXPECT_FLOAT_EQ(w.p.last().speed.x, -130.0f);
    EXPECT_FLOAT_EQ(w.p.last().speed.y, 135.0f);
    EXPECT_EQ(w.p.last().spriteScale.x, 0.6f + 0.04f);
    const float x0 = w.p.last().position.x;
    // 0.16 s is 9.6 frames, hence ten forced ones. At 90 units per second or more they cover at
    // least 10 * 1.5 = 15 units, the distance checked at the end.
    for (int k = 1; k <= 10; ++k) {
        w.p.step({.x = 1, .jump = true});
        EXPECT_EQ(w.p.player.moveX, -1) << "forced frame " << k;
        EXPECT_LE(w.p.last().speed.x, -90.0f) << "above top speed, eased at RunReduce in the air";
    }
    w.p.step({.x = 1, .jump = true});
    EXPECT_EQ(w.p.player.moveX, 1) << "0.16 s ran out";
    EXPECT_LT(w.p.last().position.x, x0 - 15.0f);
}

TEST(PlayerWallJump, WithNoDirectionHeldNothingIsForced) {
    AgainstWall w;
    w.p.hold({}, 10);
    w.p.step({.jump = true});
    EXPECT_FLOAT_EQ(w.p.last().speed.x, -130.0f);
    EXPECT_EQ(w.p.player.forcedMoveLeft(), 0.0f);
}

TEST(PlayerWallJump, OnTheGroundNextToAWallItIsAGroundJump) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, shaft());
    PlayerScenario p(scene, {kWallFace - 4.0f, 16.0f});
    p.hold({.x = 1}, 3);
    p.step({.jump = true});
    // The upward speed is the same for both jumps; zero sideways speed, instead of -130, is what
    // tells the ground jump apart.
    EXPECT_EQ(p.last().speed.x, 0.0f);
    EXPECT_EQ(p.last().speed.y, 135.0f);
}

TEST(PlayerWallJump, ReachOfTheWallTest) {
    struct Case {
        const char* what;
        Vec2 wallCenter; // the player's box is x [96, 104], y [100, 114]
        Vec2 wallSize;
        bool found;
    };
    // Centres are the near face plus half the wall's width. The last two walls stand one unit off
    // the box and differ in their lower edge, 113.5 against 113, so overlapping the box's top half
    // unit is not enough but a whole unit is.
    const Case cases[] = {
        {"face 2.4 units away", {104.0f + 2.4f + 5.0f, 107.0f}, {10.0f, 40.0f}, true},
        {"face 2.6 units away", {104.0f + 2.6f + 5.0f, 107.0f}, {10.0f, 40.0f}, false},
        {"only the top unit of the box", {106.0f, 113.5f + 10.0f}, {2.0f, 20.0f}, false},
        {"reaching one unit into the box's side", {106.0f, 113.0f + 10.0f}, {2.0f, 20.0f}, true},
    };
    for (const Case& c : cases) {
        Scene scene;
        PlayerScenario p(scene, {100.0f, 100.0f});
        addBox(scene, c.wallCenter, c.wallSize);
        EXPECT_EQ(p.player.WallJumpCheck(1), c.found) << c.what;
        EXPECT_FALSE(p.player.WallJumpCheck(-1)) << c.what;
    }
}

} // namespace
} // namespace ledge::test
