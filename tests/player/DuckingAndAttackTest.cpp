// Ducking (the box swap, the braking slide, dropping through one-way platforms) and the two attacks,
// which end only through their clip's closing event.
#include <gtest/gtest.h>

#include "player/AnimatorEvents.h"
#include "presentation/PixelCameraController.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// The player stands on a platform (top at y = 64) above the floor (top at y = 16).
std::vector<std::string> platformOf(char tile) {
    // Rows run from top to bottom and tiles are 16 units high, so the fourth row spans y 48 to 64
    // and the last one y 0 to 16.
    return {
        "..........", "..........", "...P......", std::string(10, tile),
        "..........", "..........", "##########",
    };
}

// The member order matters: members are initialised in declaration order, level is built from
// scene, and p needs both the scene and the start position found by level.
struct OnPlatform {
    Scene scene;
    AsciiLevel level;
    PlayerScenario p;
    explicit OnPlatform(char tile, PlayerScenarioOptions options = {})
        : level(buildAsciiLevel(scene, platformOf(tile))), p(scene, level.feet('P'), options) {
        // The player starts out in LadderClimb. These neutral frames hand over to Normal, so a
        // test's first input already acts on a standing player.
        p.hold({}, 2);
    }
};

constexpr float kPlatformTop = 64.0f;

// Down and jump pressed in the same frame, without ducking first: the drop starts from Normal and
// the player is airborne in that very frame, as after a drop from a duck.
TEST(PlayerDucking, DroppingThroughFromNormalIsAirborneAtOnce) {
    OnPlatform o('=');
    const PlayerFrame f = o.p.step({.y = -1, .jump = true});
    EXPECT_EQ(f.stateName, "Normal");
    EXPECT_EQ(f.feet.y, kPlatformTop - 1.0f) << "one unit down, inside the platform";
    EXPECT_FALSE(f.onGround);
    EXPECT_EQ(f.animation, "Fall");
    EXPECT_LE(f.speed.y, 0.0f) << "no jump";
}

TEST(PlayerDucking, DownAndJumpOnAOneWayPlatformDropsThroughIt) {
    OnPlatform o('=');
    o.p.step({.y = -1});
    EXPECT_EQ(o.p.last().stateName, "Ducking");
    EXPECT_EQ(o.p.last().animation, "Ducking");
    // Entering the duck sets the scale to (1.3, 0.7), and the same frame already eases each axis
    // 0.04 back toward 1, which leaves 1.26 and 0.74.
    EXPECT_FLOAT_EQ(o.p.last().spriteScale.x, 1.3f - 0.04f);
    EXPECT_FLOAT_EQ(o.p.last().spriteScale.y, 0.7f + 0.04f) << "squashed on both axes";
    o.p.hold({.y = -1}, 5);
    o.p.step({.y = -1, .jump = true});
    EXPECT_EQ(o.p.last().stateName, "Normal");
    EXPECT_EQ(o.p.last().feet.y, kPlatformTop - 1.0f) << "one unit down, inside the platform";
    EXPECT_FLOAT_EQ(o.p.last().spriteScale.y, 1.3f - 0.04f) << "leaving the duck stretches";
    // The bound of 60 frames turns a player that never lands into a failed height check below
    // instead of an endless loop. Jump stays held on the way down, so a leftover buffered press
    // would show as upward speed.
    for (int k = 0; k < 60 && !o.p.last().onGround; ++k) {
        o.p.step({.y = -1, .jump = true});
        EXPECT_LE(o.p.last().speed.y, 0.0f) << "the press was used up: no jump";
    }
    EXPECT_EQ(o.p.last().feet.y, 16.0f) << "fell through to the floor";
}

TEST(PlayerDucking, DownAndJumpOnSolidGroundKeepsTheDuck) {
    OnPlatform o('#');
    o.p.hold({.y = -1}, 3);
    // Only the first of these frames is a fresh press. Without a one-way platform underfoot it
    // neither lowers the player nor launches a jump out of the duck.
    o.p.hold({.y = -1, .jump = true}, 10);
    EXPECT_EQ(o.p.last().stateName, "Ducking");
    EXPECT_EQ(o.p.last().feet.y, kPlatformTop);
    EXPECT_EQ(o.p.last().speed.y, 0.0f);
}

TEST(PlayerDucking, FromNormalDownWithAJumpDropsThroughOneWayButJumpsOffSolid) {
    OnPlatform oneway('=');
    oneway.p.step({.y = -1, .jump = true});
    EXPECT_EQ(oneway.p.last().stateName, "Normal") << "a buffered jump keeps the player from ducking";
    EXPECT_EQ(oneway.p.last().feet.y, kPlatformTop - 1.0f);
    EXPECT_LE(oneway.p.last().speed.y, 0.0f);

    OnPlatform solid('#');
    solid.p.step({.y = -1, .jump = true});
    EXPECT_EQ(solid.p.last().speed.y, 135.0f);
}

TEST(PlayerDucking, SidewaysInputNeitherStartsNorMovesADuck) {
    OnPlatform o('#');
    o.p.step({.x = 1, .y = -1});
    EXPECT_EQ(o.p.last().stateName, "Normal") << "down while moving sideways does not duck";
    // The sideways frame has started a run. Letting it die out first means that the later
    // comparison of x cannot be disturbed by a braking slide.
    o.p.hold({}, 10);
    o.p.step({.y = -1});
    const float x = o.p.last().position.x;
    o.p.hold({.x = 1, .y = -1}, 10);
    EXPECT_EQ(o.p.last().stateName, "Ducking");
    EXPECT_EQ(o.p.last().position.x, x);
}

TEST(PlayerDucking, ADuckFromARunBrakesAt200UnitsPerSecondSquared) {
    OnPlatform o('#');
    // Top speed takes six frames from rest, so ten leave the run steady at 90 before the duck
    // begins.
    o.p.hold({.x = 1}, 10);
    ASSERT_FLOAT_EQ(o.p.last().speed.x, 90.0f);
    o.p.step({.y = -1});
    EXPECT_EQ(o.p.last().stateName, "Ducking");
    EXPECT_FLOAT_EQ(o.p.last().speed.x, 90.0f) << "the entry frame does not brake";
    o.p.step({.y = -1});
    EXPECT_NEAR(o.p.last().speed.x, 90.0f - 200.0f / 60.0f, 1e-3f);
    // With the step above, this makes 20 braking steps of 3.33 units/s each: 90 - 66.67 leaves
    // 23.33.
    o.p.hold({.y = -1}, 19);
    EXPECT_NEAR(o.p.last().speed.x, 90.0f - 20.0f * 200.0f / 60.0f, 1e-3f);
    // Ten more steps could take off 33.33, more than the 23.33 left, so the exact zero below shows
    // that braking stops at rest and does not reverse the slide.
    o.p.hold({.y = -1}, 10);
    EXPECT_EQ(o.p.last().speed.x, 0.0f);
    EXPECT_EQ(o.p.last().stateName, "Ducking");
}

TEST(PlayerDucking, SwapsBoxesOnlyWhenThePlayerHasBoth) {
    // With a single box there is nothing to swap to: it must stay enabled and remain myCollider,
    // or the ducking player would lose its footing.
    OnPlatform one('#');
    one.p.hold({.y = -1}, 10);
    EXPECT_EQ(one.p.last().stateName, "Ducking");
    EXPECT_TRUE(one.p.box.enabled);
    EXPECT_EQ(one.p.player.myCollider.get(), &one.p.box);
    EXPECT_EQ(one.p.last().feet.y, kPlatformTop) << "still standing on its one box";
    one.p.step({});
    EXPECT_TRUE(one.p.box.enabled);

    // With both boxes, myCollider and the two enabled flags must change together, on entering and
    // on leaving, so that exactly one box is active. The feet stay at the same height through the
    // swap.
    OnPlatform two('#', {.duckingBox = true});
    two.p.hold({.y = -1}, 10);
    EXPECT_EQ(two.p.player.myCollider.get(), two.p.duckBox);
    EXPECT_TRUE(two.p.duckBox->enabled);
    EXPECT_FALSE(two.p.box.enabled);
    EXPECT_EQ(two.p.last().feet.y, kPlatformTop);
    two.p.step({});
    EXPECT_EQ(two.p.player.myCollider.get(), &two.p.box);
    EXPECT_TRUE(two.p.box.enabled);
    EXPECT_FALSE(two.p.duckBox->enabled);
}

// The scenario's attack clips are 0.4 s long. A clip starts at the end of the frame that enters
// the attack and runs on from the next one; its closing event comes in the frame in which the clip
// time summed from 1/60 s steps first reaches 0.4.
int framesToEndOfClip() {
    float t = 0.0f;
    int frames = 0;
    // The sum is built up step by step, not computed as 0.4 * 60, because 32-bit rounding can move
    // the end by a frame. The loop counts the steps that stay short of the end, and the return
    // adds the one that reaches it.
    while (!(t + Scene::kFrameTime >= PlayerScenario::kAttackClipLength)) {
        t += Scene::kFrameTime;
        ++frames;
    }
    return frames + 1;
}

TEST(PlayerAttack, EachAttackLastsUntilItsClipEnds) {
    struct Case {
        PlayerInput press;
        const char* state;
        const char* clip;
    };
    for (Case c : {Case{{.roar = true}, "Attack", "Attack"}, Case{{.shoot = true}, "BowAttack", "Shoot"}}) {
        OnPlatform o('#');
        const int frames = framesToEndOfClip();
        ASSERT_EQ(frames, 24);
        for (int k = 0; k < frames; ++k) { // the entry frame, then 23 of the clip's 24 steps
            o.p.step(c.press);
            ASSERT_EQ(o.p.last().stateName, c.state) << k;
            EXPECT_EQ(o.p.last().animation, c.clip);
        }
        // The clip's 24th step fires the closing event, so this 25th frame of the attack's run is
        // the first one back in Normal.
        o.p.step(c.press);
        EXPECT_EQ(o.p.last().stateName, "Normal");
        EXPECT_EQ(o.p.last().animation, "Idle");
        // About 35 frames have passed since the attack began, well short of the 60 that a 1 s
        // cooldown needs, so the held button cannot start another.
        o.p.hold(c.press, 10);
        EXPECT_EQ(o.p.last().stateName, "Normal") << "the 1 s cooldown is still running";
    }
}

TEST(PlayerAttack, MeleeWinsOverTheBowAndLeavesItsCooldownAlone) {
    OnPlatform o('#');
    o.p.step({.shoot = true, .roar = true});
    EXPECT_EQ(o.p.last().stateName, "Attack");
    EXPECT_EQ(o.p.player.shootCooldownLeft(), 0.0f);
    // The full second is still there after the entry frame, so the countdown starts with the next
    // one.
    EXPECT_EQ(o.p.player.roarCooldownLeft(), 1.0f);
}

TEST(PlayerAttack, InTheAirGravityActsAndTheSpeedDecaysWithTheAirFactor) {
    Scene scene;
    // A '.' row leaves out the platform, so the player has the whole drop to the floor at 16 and
    // stays airborne throughout.
    buildAsciiLevel(scene, platformOf('.'));
    PlayerScenario p(scene, {48.0f, 200.0f});
    p.hold({}, 40); // the fall limit has eased to MaxFall
    // Set after the fall so that the sums below start from known values. The entry frame leaves
    // this speed alone; the following step is the first to change it.
    p.player.Speed = {60.0f, 0.0f};
    p.step({.roar = true});
    EXPECT_EQ(p.last().stateName, "Attack");
    p.step();
    EXPECT_NEAR(p.last().speed.x, 60.0f - 0.65f * 400.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(p.last().speed.y, -15.0f, 1e-3f);
    // Twelve gravity steps of 15 would give -180, so this checks the limit of -160 as well as the
    // acceleration.
    p.hold({}, 11);
    EXPECT_FLOAT_EQ(p.last().speed.y, -160.0f);
}

TEST(PlayerAttack, ReenteringWhileTheAnimatorStillShowsTheClipRestartsIt) {
    OnPlatform o('#');
    // The animator is left showing a finished "Attack" clip.
    o.p.animator.play("Attack");
    // One second is longer than the 0.4 s clip, so the animator sits past its end. If the attack
    // did not restart it, the closing event could not come again and the player would stay in
    // Attack.
    o.p.animator.frameStep(1.0f);
    ASSERT_TRUE(o.p.animator.isInState("Attack"));
    o.p.step({.roar = true});
    EXPECT_EQ(o.p.last().stateName, "Attack");
    EXPECT_LT(o.p.animator.stateTime(), 0.1f) << "played from its start";
    EXPECT_TRUE(o.p.stepUntil({}, 40, [](const PlayerFrame& f) { return f.stateName == "Normal"; }))
        << "the clip's closing event ended the attack";
}

TEST(AnimatorEvents, BackToNormalIsIgnoredDuringARespawn) {
    OnPlatform o('#');
    o.p.step({.roar = true});
    o.p.player.Die();
    ASSERT_EQ(o.p.player.state(), Player::States::Respawn);
    // Called directly, as a late clip event would arrive after the death; it must not pull the
    // player out of Respawn.
    o.p.sprite.getComponent<AnimatorEvents>()->PlayerBackToNormalState();
    EXPECT_EQ(o.p.player.state(), Player::States::Respawn);

    OnPlatform attacking('#');
    attacking.p.step({.roar = true});
    // The counterpart: the same event, sent by name right after the entry frame, ends the attack
    // at once without waiting for the clip's length.
    EXPECT_TRUE(attacking.p.sprite.callAll("PlayerBackToNormalState", {}));
    EXPECT_EQ(attacking.p.player.state(), Player::States::Normal);
}

TEST(AnimatorEvents, ShakeAsksTheCameraForAShortShakeWhenThereIsOne) {
    OnPlatform none('#');
    EXPECT_TRUE(none.p.sprite.callAll("Shake", {})) << "no camera: nothing happens";

    OnPlatform o('#');
    GameObject& camera = o.scene.createObject("camera");
    PixelCameraController& c = camera.addComponent<PixelCameraController>();
    // The camera joins a scene that is already running, so its creation has to be completed before
    // the event is sent. No frame follows the event, so the full 0.1 s is still left.
    o.scene.runCreation();
    o.p.sprite.callAll("Shake", {});
    EXPECT_FLOAT_EQ(c.shakeTimeLeft(), 0.1f);
}

} // namespace
} // namespace ledge::test
