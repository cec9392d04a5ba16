// Ledges: catching a corner while falling, hanging, letting go with grace, and the timed pull-up that
// ends standing on the ledge. The scenario player's box is the one the fixed pull-up offset (10, 16)
// lands exactly on top of a ledge.
#include <gtest/gtest.h>

#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// A block whose left face is at x = 64 and whose top is at y = 80.
const std::vector<std::string> kBlock = {
    "........", "........", "........", "....####", "....####", "........", "........", "########",
};

constexpr float kFace = 64.0f;
constexpr float kTop = 80.0f;

struct Corner {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kBlock);
    PlayerScenario p{scene, {kFace - 5.0f, kTop - 4.0f}};

    // Falls beside the face holding toward it until the corner is caught.
    bool hang() {
        return p.stepUntil({.x = 1}, 60, [](const PlayerFrame& f) { return f.stateName == "LedgeGrab"; });
    }
};

TEST(PlayerLedge, FallingPastTheCornerHangsWithTheBoxTopTwoBelowIt) {
    Corner c;
    ASSERT_TRUE(c.hang());
    const PlayerFrame& f = c.p.last();
    EXPECT_EQ(f.speed, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(f.feet, (Vec2{kFace - 4.0f, kTop - 16.0f})) << "touching the face; box top at 78";
    EXPECT_EQ(f.facing, Facings::Right);
    EXPECT_EQ(f.animation, "LedgeHang");
    EXPECT_FLOAT_EQ(f.spriteScale.x, 1.3f - 0.04f);
    c.p.hold({.x = 1}, 30);
    EXPECT_EQ(c.p.last().stateName, "LedgeGrab");
    EXPECT_EQ(c.p.last().feet, f.feet) << "hanging moves nothing";
}

TEST(PlayerLedge, PullUpLasts61FramesAndEndsStandingOnTheLedge) {
    Corner c;
    ASSERT_TRUE(c.hang());
    const Vec2 hung = c.p.last().position;
    c.p.step({.x = 1, .jump = true});
    EXPECT_EQ(c.p.last().stateName, "LedgeClimb");
    EXPECT_FALSE(c.p.box.enabled) << "no collisions during the pull-up";
    EXPECT_EQ(c.p.last().animation, "LedgeClimb");
    // 1 s summed from 1/60 s steps in 32-bit floats is first reached by the 61st addition.
    for (int k = 1; k <= 60; ++k) {
        c.p.step({.x = 1, .jump = true});
        ASSERT_EQ(c.p.last().stateName, "LedgeClimb") << k;
        EXPECT_EQ(c.p.last().position, hung);
    }
    const PlayerFrame& up = c.p.step({}); // no input: the pull-up reads none
    EXPECT_EQ(up.stateName, "Normal");
    EXPECT_EQ(up.position, (Vec2{hung.x + 10.0f, hung.y + 16.0f}));
    EXPECT_EQ(up.feet.y, kTop) << "the box lands exactly on the ledge";
    EXPECT_TRUE(c.p.box.enabled);
    EXPECT_EQ(up.animation, "Idle") << "the exit plays Idle; standing still keeps it";
    EXPECT_EQ(up.spriteScale, (Vec2{1.0f, 1.0f})) << "no landing squash";
    c.p.hold({}, 20);
    EXPECT_EQ(c.p.last().stateName, "Normal") << "never crushed";
    EXPECT_TRUE(c.p.last().onGround);
    EXPECT_EQ(c.p.last().feet.y, kTop);
}

TEST(PlayerLedge, ReleasingDropsWithGraceAndDownDropsToo) {
    for (PlayerInput release : {PlayerInput{}, PlayerInput{.x = -1}, PlayerInput{.x = 1, .y = -1}}) {
        Corner c;
        ASSERT_TRUE(c.hang());
        c.p.step(release);
        EXPECT_EQ(c.p.last().stateName, "Normal");
        c.p.step({.jump = true});
        EXPECT_EQ(c.p.last().speed.y, 135.0f) << "a jump right after letting go is a ground jump";

        Corner drop;
        ASSERT_TRUE(drop.hang());
        const float y = drop.p.last().feet.y;
        drop.p.hold(release, 6);
        EXPECT_LT(drop.p.last().feet.y, y) << "without a jump the player falls";
    }
}

TEST(PlayerLedge, OnlyAFallingOrRestingPlayerCatchesTheCorner) {
    for (float rising : {100.0f, 0.0f}) {
        Corner c;
        c.p.hold({.x = 1}, 2); // at the face, above the catch height
        c.p.placeFeet({kFace - 4.0f, kTop - 7.0f});
        c.p.player.Speed.y = rising;
        c.p.step({.x = 1});
        EXPECT_EQ(c.p.last().stateName == "LedgeGrab", rising <= 0.0f) << rising;
    }
}

TEST(PlayerLedge, AWallThatGoesOnAboveIsNoLedge) {
    Scene scene;
    buildAsciiLevel(scene,
                    {"....####", "....####", "....####", "....####", "........", "........", "########"});
    PlayerScenario p(scene, {kFace - 5.0f, kTop - 4.0f});
    for (int k = 0; k < 40; ++k)
        EXPECT_NE(p.step({.x = 1}).stateName, "LedgeGrab") << k;
}

TEST(PlayerLedge, DyingDuringThePullUpStillPlacesAndRestoresTheBox) {
    Corner c;
    ASSERT_TRUE(c.hang());
    const Vec2 hung = c.p.last().position;
    c.p.step({.x = 1, .jump = true});
    c.p.hold({.x = 1}, 10);
    c.p.player.Die();
    EXPECT_EQ(c.p.player.state(), Player::States::Respawn);
    EXPECT_TRUE(c.p.box.enabled);
    EXPECT_EQ(c.p.object.position().xy(), (Vec2{hung.x + 10.0f, hung.y + 16.0f}));
}

// The grab walks the player toward the wall at most trunc(half its width) + 2 units, here 4 + 2 = 6:
// a wall 6 units off is reached (flush against it), one 7 units off leaves the player as it was.
TEST(PlayerLedge, TheGrabWalksAtMostHalfTheBoxWidthPlusTwoUnits) {
    for (float gap : {6.0f, 7.0f}) {
        Corner c;
        c.p.step();
        const Vec2 feet{kFace - gap - 4.0f, kTop - 20.0f};
        c.p.placeFeet(feet);
        c.p.player.GrabLedge(static_cast<int>(kTop), 1);
        if (gap == 6.0f) {
            EXPECT_EQ(c.p.player.state(), Player::States::LedgeGrab) << "gap " << gap;
            EXPECT_EQ(c.p.feet().x, kFace - 4.0f) << "flush against the face";
        } else {
            EXPECT_EQ(c.p.player.state(), Player::States::Normal) << "gap " << gap;
            EXPECT_EQ(c.p.feet(), feet);
        }
    }
}

// The search saw a wall, but at the hang height nothing is within reach: the grab gives up and
// leaves the player exactly as it was.
TEST(PlayerLedge, AGrabThatMeetsNoWallChangesNothing) {
    Scene scene;
    PlayerScenario p(scene, {100.0f, 93.0f});       // box x [96, 104], y [93, 107], centre y 100
    addBox(scene, {104.75f, 106.0f}, {0.5f, 1.0f}); // a sliver beside the box at its old height
    addBox(scene, {108.0f, 106.0f}, {1.0f, 2.0f});  // a corner half a tile out, top at 107
    p.hold({}, 2);
    ASSERT_TRUE(p.player.CanGrabLedge(108, 1));
    p.placeFeet({100.0f, 93.0f});
    p.player.Speed = {12.0f, -3.0f};
    p.player.Facing = Facings::Left;
    const Vec3 before = p.object.position();
    p.player.GrabLedge(108, 1);
    EXPECT_EQ(p.object.position(), before);
    EXPECT_EQ(p.player.Speed, (Vec2{12.0f, -3.0f}));
    EXPECT_EQ(p.player.Facing, Facings::Left);
    EXPECT_EQ(p.player.state(), Player::States::Normal);
    // Through the search: the player just keeps falling.
    p.player.Speed = {0.0f, 0.0f};
    EXPECT_NE(p.step({.x = 1}).stateName, "LedgeGrab");
}

} // namespace
} // namespace ledge::test
