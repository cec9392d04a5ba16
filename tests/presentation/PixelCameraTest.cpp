#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "platform/Scene.h"
#include "presentation/PixelCameraController.h"
#include "support/AsciiLevel.h"

namespace ledge {
namespace {

using test::stepFrames;

PixelCameraController& addCamera(Scene& scene, Vec2 at) {
    GameObject& o = scene.createObject("camera");
    o.setPosition(at);
    return o.addComponent<PixelCameraController>();
}

GameObject& addPlayerObject(Scene& scene, Vec2 at) {
    GameObject& o = scene.createObject("player");
    o.tag = "Player";
    o.setPosition(at);
    return o;
}

Vec2 cameraAt(const PixelCameraController& cam) { return cam.gameObject().position().xy(); }

// ---- follow ---------------------------------------------------------------------------------------

TEST(PixelCamera, FollowStepsAreTruncatedTowardZero) {
    struct Case {
        float start, goal;
        std::vector<float> xs; // camera x after each frame
    };
    const std::vector<Case> cases = {
        {110, 100, {109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 100}},
        {100, 110, {100, 100, 100}},     // 100.42 truncates back to 100
        {100, 123, {100, 100, 100}},     // 23 units short is still too close to move
        {100, 124, {101, 101, 101}},     // 24 units gives one step, then 23 are left
        {-110, -100, {-109, -108, -107}}, // mirrored: toward zero from below
        {-100, -110, {-100, -100, -100}},
    };
    for (const Case& c : cases) {
        Scene scene;
        PixelCameraController& cam = addCamera(scene, {c.start, 0});
        addPlayerObject(scene, {c.goal, 0});
        scene.runCreation();
        std::vector<float> xs;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            scene.step();
            xs.push_back(cameraAt(cam).x);
        }
        EXPECT_EQ(xs, c.xs) << "from " << c.start << " to " << c.goal;
    }
}

TEST(PixelCamera, GoalIsTheTargetTruncatedPlusOffset) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {0, 0});
    cam.m_DampTime = 0.0f;
    cam.m_XOffset = 5;
    cam.m_YOffset = -3;
    addPlayerObject(scene, {40.9f, -20.9f});
    scene.runCreation();
    scene.step();
    EXPECT_EQ(cameraAt(cam), (Vec2{45, -23}));
    EXPECT_EQ(cam.gameObject().position().z, -10.0f);
}

TEST(PixelCamera, ActivationRoundsToWholeUnitsTiesToEven) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {10.5f, 11.5f});
    scene.runCreation();
    scene.step();
    EXPECT_EQ(cameraAt(cam), (Vec2{10, 12}));
}

TEST(PixelCamera, DampTimeOfZeroOrLessJumpsToTheGoal) {
    for (float damp : {0.0f, -0.4f}) {
        Scene scene;
        PixelCameraController& cam = addCamera(scene, {0, 0});
        cam.m_DampTime = damp;
        addPlayerObject(scene, {300, -70});
        scene.runCreation();
        scene.step();
        EXPECT_EQ(cameraAt(cam), (Vec2{300, -70})) << "damp " << damp;
    }
}

TEST(PixelCamera, BoundsHoldTheCameraOnTheNearerBound) {
    struct Case {
        float start, goal, expected;
    };
    const std::vector<Case> cases = {
        {0, 500, 300},   // above the maximum
        {100, -50, 0},   // below the minimum
        {0, 200, 200},   // inside
        {500, 500, 500}, // already at the goal: nothing changes, bounds not applied
    };
    for (const Case& c : cases) {
        Scene scene;
        PixelCameraController& cam = addCamera(scene, {c.start, 0});
        cam.m_DampTime = 0.0f;
        cam.m_EnableBounds = true;
        cam.m_MinX = 0;
        cam.m_MaxX = 300;
        cam.m_MinY = -1000;
        cam.m_MaxY = 1000;
        addPlayerObject(scene, {c.goal, 0});
        scene.runCreation();
        stepFrames(scene, 3);
        EXPECT_EQ(cameraAt(cam).x, c.expected) << "goal " << c.goal;
    }
}

TEST(PixelCamera, WithoutTargetItLogsOnceAndStillShakes) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {20, 20});
    scene.runCreation();
    scene.step();
    EXPECT_EQ(scene.log().count("There is no camera target"), 1u);
    cam.DirectionalShake({1, 0}, 0.2f);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        scene.step();
        moved = moved || cameraAt(cam) != Vec2{20, 20};
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(scene.log().count("There is no camera target"), 1u);
}

TEST(PixelCamera, ADestroyedTargetIsNoLongerFollowed) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {0, 0});
    cam.m_DampTime = 0.0f;
    GameObject& player = addPlayerObject(scene, {50, 0});
    scene.runCreation();
    scene.step();
    player.destroy();
    scene.step();
    EXPECT_EQ(cameraAt(cam), (Vec2{50, 0}));
    // A new object tagged "Player" is not searched for: the target is fixed at activation.
    addPlayerObject(scene, {90, 0});
    scene.runCreation();
    stepFrames(scene, 2);
    EXPECT_EQ(cameraAt(cam), (Vec2{50, 0}));
}

// ---- the shake clock ------------------------------------------------------------------------------

TEST(PixelCamera, IntervalBoundariesFallIn25FramesOf60) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {0, 0});
    scene.runCreation();
    std::vector<int> crossing;
    for (int frame = 0; frame <= 120; ++frame) {
        // Between frames the scene's clock names the coming frame.
        if (cam.OnInterval(0.04f)) crossing.push_back(frame);
        scene.step();
    }
    ASSERT_GE(crossing.size(), 5u);
    EXPECT_EQ(crossing.front(), 3) << "frame 0 does not count: its quotients truncate to 0 and 0";
    EXPECT_EQ(std::vector<int>(crossing.begin(), crossing.begin() + 5), (std::vector<int>{3, 5, 8, 10, 12}));
    auto inRange = [&](int lo, int hi) {
        int n = 0;
        for (int f : crossing) n += (f >= lo && f <= hi);
        return n;
    };
    EXPECT_EQ(inRange(1, 60), 25);
    EXPECT_EQ(inRange(61, 120), 25);
}

// ---- shakes ---------------------------------------------------------------------------------------

// Runs a camera without target at the origin and records its offset from the follow position at every
// frame while the shake lasts, with whether the frame crossed an interval.
struct ShakeTrace {
    std::vector<Vec2> offsets;  // camera position after the late step, relative to the follow position
    std::vector<bool> interval; // the frame crossed a 0.04 s boundary
    std::vector<float> timeLeft; // shake time left as the frame began
};

ShakeTrace trace(Scene& scene, PixelCameraController& cam, int frames) {
    ShakeTrace t;
    for (int i = 0; i < frames; ++i) {
        t.interval.push_back(cam.OnInterval(0.04f));
        t.timeLeft.push_back(cam.shakeTimeLeft());
        scene.step();
        t.offsets.push_back(cameraAt(cam) - cam.followPosition());
    }
    return t;
}

// The distinct offsets in the order they appear.
std::vector<Vec2> changes(const std::vector<Vec2>& offsets) {
    std::vector<Vec2> out;
    for (Vec2 v : offsets)
        if (out.empty() || out.back() != v) out.push_back(v);
    return out;
}

struct ShakeRig {
    Scene scene;
    PixelCameraController* cam;
    ShakeRig() {
        cam = &addCamera(scene, {0, 0});
        scene.runCreation();
        scene.step(); // activation; the level's first frame
        scene.log().clear();
    }
};

TEST(PixelCamera, DirectionalShakeSwingsAgainstThenAlongTheDirection) {
    ShakeRig rig;
    rig.cam->DirectionalShake({1, 0}, 0.1f);
    ShakeTrace t = trace(rig.scene, *rig.cam, 12);
    EXPECT_EQ(changes(t.offsets), (std::vector<Vec2>{{0, 0}, {-1, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(t.offsets.back(), (Vec2{0, 0}));
}

TEST(PixelCamera, StrengthFallsWithTheTimeLeft) {
    ShakeRig rig;
    rig.cam->DirectionalShake({1, 0}, 0.25f);
    ShakeTrace t = trace(rig.scene, *rig.cam, 20);
    std::vector<int> strengths;
    for (Vec2 v : changes(t.offsets))
        if (v.x != 0) strengths.push_back(static_cast<int>(std::fabs(v.x)));
    // 0.25 s left gives 3, then 2 below 0.2 s, then 1 below 0.1 s.
    ASSERT_FALSE(strengths.empty());
    EXPECT_EQ(strengths.front(), 3);
    EXPECT_EQ(strengths.back(), 1);
    for (std::size_t i = 1; i < strengths.size(); ++i) EXPECT_LE(strengths[i], strengths[i - 1]);
    EXPECT_NE(std::find(strengths.begin(), strengths.end(), 2), strengths.end());
}

TEST(PixelCamera, OffsetChangesOnlyInIntervalFramesAndEndsWithTheTimer) {
    for (bool plain : {true, false}) {
        ShakeRig rig;
        if (plain) rig.cam->Shake(0.5f);
        else rig.cam->DirectionalShake({1, 1}, 0.5f);
        ShakeTrace t = trace(rig.scene, *rig.cam, 40);
        for (std::size_t i = 1; i < t.offsets.size(); ++i) {
            if (!t.interval[i] && t.timeLeft[i] > 0.0f) {
                EXPECT_EQ(t.offsets[i], t.offsets[i - 1]) << "frame " << i << (plain ? " plain" : " directional");
            }
        }
        EXPECT_EQ(t.offsets.back(), (Vec2{0, 0}));
        EXPECT_LE(rig.cam->shakeTimeLeft(), 0.0f);
    }
}

TEST(PixelCamera, VerticalOffsetNeverExceedsOneUnit) {
    ShakeRig rig;
    rig.cam->DirectionalShake({0, 1}, 0.15f); // strength 2 at first
    ShakeTrace t = trace(rig.scene, *rig.cam, 12);
    EXPECT_EQ(changes(t.offsets), (std::vector<Vec2>{{0, 0}, {0, -1}, {0, 1}, {0, -1}, {0, 1}, {0, 0}}));
}

TEST(PixelCamera, DiagonalShakeIsFlooredByTheLateStep) {
    ShakeRig rig;
    rig.cam->DirectionalShake({1, 1}, 0.2f); // strength 2 in the first two intervals
    ShakeTrace t = trace(rig.scene, *rig.cam, 12);
    // x = -1.414 floors to -2, then +1.414 floors to 1; y is limited to one unit.
    const std::vector<Vec2> c = changes(t.offsets);
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[1], (Vec2{-2, -1}));
    EXPECT_EQ(c[2], (Vec2{1, 1}));
}

TEST(PixelCamera, PlainShakeUsesTwoDrawsSeededFromTheTickCount) {
    ShakeRig rig;
    rig.scene.setTickSource([] { return 1234u; });
    rig.cam->Shake(0.25f);
    ShakeTrace t = trace(rig.scene, *rig.cam, 3); // the first interval is in the third frame
    ASSERT_TRUE(t.interval[2]);
    // Both draws come from a fresh generator seeded with the same reading, so they agree.
    Random fresh(1234u);
    const int draw = fresh.range(0, 7) - 3;
    ASSERT_NE(draw, 0) << "pick another seed: this one would not show the shake";
    const Vec2 expected{static_cast<float>(draw), draw > 0 ? 1.0f : -1.0f};
    EXPECT_EQ(t.offsets[2], expected);
    // The scene's generator is left alone.
    EXPECT_EQ(rig.scene.random().nextU32(), Random().nextU32());
}

TEST(PixelCamera, PlainShakeMovesFromTheStartOfALevel) {
    // No directional shake has run, so nothing has ever swung; the plain shake still shows.
    ShakeRig rig;
    rig.cam->Shake(0.5f);
    ShakeTrace t = trace(rig.scene, *rig.cam, 30);
    int moving = 0;
    for (std::size_t i = 0; i < t.offsets.size(); ++i) {
        EXPECT_LE(std::fabs(t.offsets[i].x), 5.0f);
        EXPECT_LE(std::fabs(t.offsets[i].y), 1.0f);
        moving += t.offsets[i] != Vec2{0, 0};
    }
    EXPECT_GT(moving, 0);
}

TEST(PixelCamera, ZeroDirectionIsAPlainShake) {
    auto run = [](bool directional) {
        ShakeRig rig;
        if (directional) rig.cam->DirectionalShake({0, 0}, 0.3f);
        else rig.cam->Shake(0.3f);
        return trace(rig.scene, *rig.cam, 20).offsets;
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(PixelCamera, ANewRequestChangesTheKindButNeverShortensTheShake) {
    {
        // Vertical directional shake turned plain: horizontal offsets appear, the length stays.
        ShakeRig rig;
        rig.cam->DirectionalShake({0, 1}, 0.3f);
        stepFrames(rig.scene, 6);
        const float left = rig.cam->shakeTimeLeft();
        rig.cam->Shake(0.05f);
        EXPECT_EQ(rig.cam->shakeTimeLeft(), left);
        ShakeTrace t = trace(rig.scene, *rig.cam, 12);
        bool horizontal = false;
        for (Vec2 v : t.offsets) horizontal = horizontal || v.x != 0;
        EXPECT_TRUE(horizontal);
    }
    {
        // Plain shake turned directional: swings along x only, against the direction first.
        ShakeRig rig;
        rig.cam->Shake(0.3f);
        stepFrames(rig.scene, 6);
        const float left = rig.cam->shakeTimeLeft();
        rig.cam->DirectionalShake({1, 0}, 0.05f);
        EXPECT_EQ(rig.cam->shakeTimeLeft(), left);
        std::vector<Vec2> c = changes(trace(rig.scene, *rig.cam, 12).offsets);
        // The first entry may still be the plain offset until the next interval.
        std::vector<Vec2> directional;
        for (Vec2 v : c)
            if (v.y == 0 && v.x != 0) directional.push_back(v);
        ASSERT_GE(directional.size(), 2u);
        EXPECT_LT(directional[0].x, 0);
        EXPECT_GT(directional[1].x, 0);
    }
    {
        // A longer request lengthens it.
        ShakeRig rig;
        rig.cam->Shake(0.1f);
        rig.cam->DirectionalShake({1, 0}, 0.4f);
        EXPECT_EQ(rig.cam->shakeTimeLeft(), 0.4f);
    }
}

TEST(PixelCamera, StopShakeClearsTheOffsetAtTheNextFrame) {
    ShakeRig rig;
    rig.cam->DirectionalShake({1, 0}, 1.0f);
    stepFrames(rig.scene, 4);
    ASSERT_NE(cameraAt(*rig.cam), (Vec2{0, 0}));
    rig.cam->StopShake();
    rig.scene.step();
    EXPECT_EQ(cameraAt(*rig.cam), (Vec2{0, 0}));
}

TEST(PixelCamera, ShakeRidesOnTheFollowPositionWithoutDisturbingIt) {
    Scene scene;
    PixelCameraController& cam = addCamera(scene, {0, 0});
    cam.m_DampTime = 0.0f;
    addPlayerObject(scene, {50, 30});
    scene.runCreation();
    scene.step();
    cam.DirectionalShake({1, 0}, 0.1f);
    ShakeTrace t = trace(scene, cam, 10);
    EXPECT_EQ(changes(t.offsets), (std::vector<Vec2>{{0, 0}, {-1, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(cam.followPosition(), (Vec2{50, 30}));
    EXPECT_EQ(cam.gameObject().position(), (Vec3{50, 30, -10}));
}

TEST(PixelCamera, NamedOperationsReachTheShake) {
    ShakeRig rig;
    EXPECT_TRUE(rig.cam->call("Shake", EventArg::ofFloat(0.2f)));
    EXPECT_EQ(rig.cam->shakeTimeLeft(), 0.2f);
    EXPECT_TRUE(rig.cam->call("StopShake", EventArg::none()));
    EXPECT_EQ(rig.cam->shakeTimeLeft(), 0.0f);
    EXPECT_FALSE(rig.cam->call("Jump", EventArg::none()));
}

} // namespace
} // namespace ledge
