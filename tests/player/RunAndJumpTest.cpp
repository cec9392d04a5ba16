// Running, stopping and jumping on flat ground, as the user experiences them, with frame counts as
// the 32-bit timers give them (a 0.2 s timer counted down by 1/60 s stays positive for 12 frame steps
// and runs out on the 13th; a 0.1 s one on the 7th).
#include <gtest/gtest.h>

#include <algorithm>

#include "presentation/PixelCameraController.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

const std::vector<std::string> kFlat = {
    "..........................", "..........................", "..........................",
    "..........................", "..........................", "..........................",
    "..P.......................", "##########################",
};

struct Flat {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kFlat);
    PlayerScenario p{scene, level.feet('P')};
    Flat() { p.hold({}, 2); } // activation hands over from LadderClimb to Normal on frame 0
};

// Highest feet position reached from `from` onward, relative to the floor.
float apex(const PlayerScenario& p, std::size_t from, float floor) {
    float top = floor;
    for (std::size_t i = from; i < p.frames().size(); ++i)
        top = std::max(top, p.frames()[i].feet.y);
    return top - floor;
}

TEST(PlayerRun, ReachesTopSpeedInSixFramesAndStopsInSix) {
    Flat f;
    for (int i = 1; i <= 5; ++i) {
        f.p.step({.x = 1});
        EXPECT_NEAR(f.p.last().speed.x, 1000.0f / 60.0f * static_cast<float>(i), 1e-3f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(f.p.step({.x = 1}).speed.x, 90.0f);
    const float x0 = f.p.last().position.x;
    f.p.hold({.x = 1}, 10);
    EXPECT_FLOAT_EQ(f.p.last().position.x - x0, 15.0f) << "90 units/s is 1.5 units a frame";

    // Stopping eases at RunAccel, not RunReduce.
    EXPECT_NEAR(f.p.step().speed.x, 90.0f - 1000.0f / 60.0f, 1e-3f);
    f.p.hold({}, 4);
    EXPECT_GT(f.p.last().speed.x, 0.0f);
    EXPECT_EQ(f.p.step().speed.x, 0.0f);
    EXPECT_EQ(f.p.last().stateName, "Normal");
    EXPECT_TRUE(f.p.last().onGround);
}

TEST(PlayerRun, TurningFlipsFacingAndTheMirrorInTheSameFrame) {
    Flat f;
    f.p.step({.x = -1});
    EXPECT_EQ(f.p.last().facing, Facings::Left);
    EXPECT_EQ(f.p.object.localScale().x, -1.0f);
    f.p.step({.x = 1});
    EXPECT_EQ(f.p.object.localScale().x, 1.0f);
    f.p.step({});
    EXPECT_EQ(f.p.last().facing, Facings::Right) << "no input keeps the facing";
}

TEST(PlayerJump, HeldJumpKeepsTakeOffSpeedThirteenFramesAndRisesHigherThanATap) {
    Flat held;
    const std::size_t start = held.p.frames().size();
    held.p.step({.jump = true});
    EXPECT_FLOAT_EQ(held.p.last().speed.y, 135.0f);
    EXPECT_EQ(held.p.last().spriteScale.x, 0.6f + 0.04f) << "the stretch already eased one step";
    for (int i = 1; i <= 12; ++i)
        EXPECT_FLOAT_EQ(held.p.step({.jump = true}).speed.y, 135.0f) << "frame " << i;
    EXPECT_NEAR(held.p.step({.jump = true}).speed.y, 120.0f, 1e-3f)
        << "the 0.2 s hold ran out on its 13th frame step";
    held.p.hold({.jump = true}, 60);
    const float heldApex = apex(held.p, start, 16.0f);
    EXPECT_TRUE(held.p.last().onGround);

    Flat tap;
    const std::size_t tapStart = tap.p.frames().size();
    tap.p.step({.jump = true});
    EXPECT_NEAR(tap.p.step({}).speed.y, 120.0f, 1e-3f) << "releasing ends the hold at once";
    tap.p.hold({.jump = true}, 60); // pressing again while in the air gives nothing
    const float tapApex = apex(tap.p, tapStart, 16.0f);

    // 13 frames at 2.25 units, then 15 units/s less per frame: 29.25 + 9 = 38.25; a tap: 2.25 + 9.
    EXPECT_EQ(heldApex, 38.0f);
    EXPECT_EQ(tapApex, 11.0f);
}

TEST(PlayerJump, RunningJumpAddsTheBoostAndEasesBackAtTheAirReduce) {
    Flat f;
    f.p.hold({.x = 1}, 10);
    f.p.step({.x = 1, .jump = true});
    EXPECT_FLOAT_EQ(f.p.last().speed.x, 130.0f);
    EXPECT_NEAR(f.p.step({.x = 1, .jump = true}).speed.x, 130.0f - 400.0f * 0.65f / 60.0f, 1e-3f);
}

TEST(PlayerJump, LandingSquashesUnlessABufferedJumpLeavesAtOnce) {
    Flat f;
    f.p.step({.jump = true});
    ASSERT_TRUE(f.p.stepUntil({}, 120, [](const PlayerFrame& r) { return r.onGround; }));
    EXPECT_FLOAT_EQ(f.p.last().spriteScale.x, 1.35f - 0.04f);
    EXPECT_FLOAT_EQ(f.p.last().spriteScale.y, 0.65f + 0.04f);
    f.p.hold({}, 7);
    EXPECT_NE(f.p.last().spriteScale.x, 1.0f);
    EXPECT_EQ(f.p.step().spriteScale.x, 1.0f) << "a landing squash is gone after 9 frames, its own included";
    EXPECT_EQ(f.p.last().spriteScale.y, 1.0f);
}

// A fall onto the floor, with a jump pressed `framesEarly` frames before the landing frame.
struct FallOntoFloor {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kFlat);
    PlayerScenario p{scene, {level.feet('P').x, 60.0f}};
};

int landingFrame() {
    FallOntoFloor dry;
    for (int i = 0; i < 200; ++i)
        if (dry.p.step().onGround) return i;
    return -1;
}

TEST(PlayerJump, APressIsBufferedForSixFramesAfterItsOwn) {
    const int landing = landingFrame();
    ASSERT_GT(landing, 10);
    struct Case {
        int framesEarly;
        bool jumpsOnLanding;
    };
    for (Case c : {Case{0, true}, Case{5, true}, Case{6, true}, Case{7, false}, Case{9, false}}) {
        FallOntoFloor f;
        f.p.hold({}, landing - c.framesEarly);
        f.p.step({.jump = true});
        f.p.hold({}, c.framesEarly);
        ASSERT_TRUE(f.p.last().onGround) << c.framesEarly;
        EXPECT_EQ(f.p.last().speed.y > 0.0f, c.jumpsOnLanding)
            << "pressed " << c.framesEarly << " frames early";
        if (c.jumpsOnLanding) {
            EXPECT_EQ(f.p.last().spriteScale.y, 1.4f - 0.04f) << "no landing squash";
        }
    }
}

TEST(PlayerJump, JumpBufferTimeZeroCountsOnlyThePressFrame) {
    const int landing = landingFrame();
    for (int early : {0, 1}) {
        FallOntoFloor f;
        f.p.player.JumpBufferTime = 0.0f;
        f.p.hold({}, landing - early);
        f.p.step({.jump = true});
        f.p.hold({}, early);
        EXPECT_EQ(f.p.last().speed.y > 0.0f, early == 0) << early;
    }
}

// Walking right off a ledge: the grace time lets a jump in the first six frames in the air count as
// a ground jump.
const std::vector<std::string> kLedge = {
    "..............", "..............", "..............", "..............",
    "..............", ".P............", "####..........", "..............",
    "..............", "..............", "..............", "##############",
};

TEST(PlayerJump, CoyoteTimeLastsSixFramesInTheAir) {
    int lastGrounded = -1;
    {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kLedge);
        PlayerScenario p(scene, level.feet('P'));
        for (int i = 0; i < 120 && lastGrounded < 0; ++i)
            if (!p.step({.x = 1}).onGround && i > 2) lastGrounded = i - 1;
    }
    ASSERT_GT(lastGrounded, 0);
    for (int airFrame : {1, 6, 7}) {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kLedge);
        PlayerScenario p(scene, level.feet('P'));
        p.hold({.x = 1}, lastGrounded + airFrame); // frames 0 .. lastGrounded + airFrame - 1
        p.step({.x = 1, .jump = true});
        EXPECT_FALSE(p.last().onGround);
        const bool groundJump = p.last().speed.y == 135.0f;
        EXPECT_EQ(groundJump, airFrame <= 6) << "air frame " << airFrame;
    }
}

TEST(PlayerFall, FallLimitStartsAtZeroAndReachesMaxFallAfter32Frames) {
    FallOntoFloor f;
    f.p.step(); // frame 0 belongs to LadderClimb
    EXPECT_EQ(f.p.player.currentMaxFall(), 0.0f);
    f.p.step();
    EXPECT_FLOAT_EQ(f.p.player.currentMaxFall(), -5.0f);
    f.p.hold({}, 30);
    EXPECT_GT(f.p.player.currentMaxFall(), -160.0f);
    f.p.step();
    EXPECT_EQ(f.p.player.currentMaxFall(), -160.0f);
}

// Frame steps for which a timer set to `seconds` stays positive while counted down by 1/60 s.
int positiveSteps(float seconds) {
    int n = 0;
    for (float t = seconds - Scene::kFrameTime; t > 0.0f; t -= Scene::kFrameTime)
        ++n;
    return n;
}

TEST(PlayerSpring, BounceHoldsItsSpeedWhileJumpIsHeldAndResetsTheRun) {
    const int held = positiveSteps(0.05f);
    for (bool holding : {true, false}) {
        Flat f;
        GameObject& camera = f.scene.createObject("camera");
        PixelCameraController& cam = camera.addComponent<PixelCameraController>();
        f.scene.runCreation();
        f.p.hold({.x = 1}, 10);
        f.p.player.SpringBounce();
        EXPECT_EQ(f.p.player.Speed, (Vec2{0.0f, 275.0f}));
        EXPECT_FLOAT_EQ(cam.shakeTimeLeft(), 0.1f);
        EXPECT_EQ(f.p.player.SpriteScale, (Vec2{0.6f, 1.4f}));
        // Leap, like a jump button held since before the bounce (a fresh press would be a ground jump).
        const PlayerInput in{.leap = holding};
        // The first frame after the bounce is still a grounded one: no gravity yet.
        for (int k = 1; k <= held; ++k) {
            f.p.step(in);
            if (holding)
                EXPECT_FLOAT_EQ(f.p.last().speed.y, 275.0f) << k;
            else
                EXPECT_NEAR(f.p.last().speed.y, 275.0f - 15.0f * static_cast<float>(k - 1), 1e-3f) << k;
        }
        f.p.step(in);
        EXPECT_LT(f.p.last().speed.y, 275.0f) << "the hold has run out";
    }
}

TEST(PlayerJump, HoldingLeapCountsLikeHoldingTheButton) {
    Flat f;
    f.p.step({.jump = true});
    f.p.hold({.leap = true}, 12);
    EXPECT_FLOAT_EQ(f.p.last().speed.y, 135.0f);
}

} // namespace
} // namespace ledge::test
