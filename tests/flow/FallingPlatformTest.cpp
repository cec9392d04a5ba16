/*
 * Checks a platform that gives way half a second after a grounded actor stands on it and that a
 * reset makes solid again. The basic tests build a Rig, step the scene a counted number of frames,
 * then read the trigger flag, the collider's enabled state and the animator's state name. The flag
 * and the timed fall are separate: setting the flag starts no fall, and clearing it stops none.
 * Further tests cover absent references and the manager's reset, and the last two use a real
 * player that dies and respawns.
 */
#include <gtest/gtest.h>

#include "FlowWorld.h"
#include "level/CollisionLayers.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// A falling platform 32 x 8 at the origin (top at 4) and an actor standing on it.
struct Rig {
    // The scene owns the objects that the pointers below refer to, so those are valid only as long
    // as this Rig lives.
    Scene scene;
    FallingPlatform* platform = nullptr;
    Actor* actor = nullptr;
    Animator* animator = nullptr;

    explicit Rig(int actorLayer = Layer::Default) {
        platform = &addFallingPlatform(scene, {0, 0}, {32, 8});
        // Read after addFallingPlatform has run creation; by then the platform has found the
        // animator on its child object, since the helper does not assign myAnimator.
        animator = platform->myAnimator.get();
        actor = &addActor(scene, {0, 4}, {8, 12}, "actor", actorLayer);
    }
    bool collidable() const { return platform->myCollider->enabled; }
};

TEST(FallingPlatform, GivesWayHalfASecondAfterAnActorStoodOnItForOneFrame) {
    Rig rig;
    rig.scene.step(); // frame 0: triggered
    EXPECT_TRUE(rig.platform->isTriggered);
    rig.actor->gameObject().setPosition(Vec2{100, 100}); // gone again at once
    // One step plus 29 covers frames 0 to 29. At 60 frames a second the 0.5 s wait ends 30 frames
    // after the trigger in frame 0, so this is the last frame in which the platform must still
    // hold.
    stepFrames(rig.scene, 29);
    EXPECT_TRUE(rig.collidable()) << "frame 29";
    EXPECT_NE(rig.animator->currentState(), "Fall");
    rig.scene.step(); // frame 30: 0.5 s after the trigger
    EXPECT_FALSE(rig.collidable());
    EXPECT_EQ(rig.animator->currentState(), "Fall");
    stepFrames(rig.scene, 60);
    EXPECT_FALSE(rig.collidable()) << "the end of the sequence changes nothing";
    EXPECT_TRUE(rig.platform->isTriggered);
    EXPECT_EQ(pos(*rig.platform), Vec2(0, 0)) << "the platform itself never moves";
}

TEST(FallingPlatform, OnlyAGroundedActorOnTheActorLayerTriggersIt) {
    struct Case {
        const char* what;
        int layer;
        bool onGround;
        bool triggers;
    };
    for (const Case& c : {Case{"grounded on layer 0", Layer::Default, true, true},
                          Case{"in the air in the strip", Layer::Default, false, false},
                          Case{"grounded on another layer", Layer::Trigger, true, false}}) {
        Rig rig(c.layer);
        rig.actor->onGround = c.onGround; // a plain actor keeps the flag as set
        // Forty frames are more than the 31 a triggered platform needs to drop, so a collider
        // still enabled here means that no fall was started, not that one is pending.
        stepFrames(rig.scene, 40);
        EXPECT_EQ(rig.platform->isTriggered, c.triggers) << c.what;
        EXPECT_EQ(rig.collidable(), !c.triggers) << c.what;
    }
}

TEST(FallingPlatform, TriggeredInTheLevelDataItNeverFallsUntilReset) {
    Rig rig;
    // The flag alone starts no wait, it only blocks a new trigger, so even the grounded actor on
    // top brings nothing about in 60 frames.
    rig.platform->isTriggered = true;
    stepFrames(rig.scene, 60);
    EXPECT_TRUE(rig.collidable());
    rig.platform->ResetPlatform();
    // With the flag cleared the actor triggers the platform in the first frame, and the collider
    // goes 30 frames later, hence 31.
    stepFrames(rig.scene, 31);
    EXPECT_FALSE(rig.collidable());
}

TEST(FallingPlatform, ResetDuringTheWaitDoesNotStopTheFallAlreadyUnderWay) {
    Rig rig;
    rig.scene.step();
    // If the actor stayed, it would trigger the platform again after the reset and the last check
    // of the flag would fail.
    rig.actor->gameObject().setPosition(Vec2{100, 100});
    stepFrames(rig.scene, 10);
    rig.platform->ResetPlatform();
    EXPECT_FALSE(rig.platform->isTriggered);
    EXPECT_EQ(rig.animator->currentState(), "Idle");
    // Frames 0 to 10 ran before the reset and these are frames 11 to 30, so the fall still comes
    // 0.5 s after the first trigger.
    stepFrames(rig.scene, 20);
    EXPECT_FALSE(rig.collidable()) << "the running sequence still falls";
    EXPECT_FALSE(rig.platform->isTriggered);
}

TEST(FallingPlatform, ResetAfterTheFallMakesItSolidAgainAndTriggerable) {
    Rig rig;
    stepFrames(rig.scene, 31);
    ASSERT_FALSE(rig.collidable());
    rig.platform->ResetPlatform();
    EXPECT_TRUE(rig.collidable());
    EXPECT_EQ(rig.animator->currentState(), "Idle");
    rig.scene.step();
    EXPECT_TRUE(rig.platform->isTriggered) << "the actor still standing there triggers it again";
}

TEST(FallingPlatform, DesignerCommandsArriveAsNamedOperations) {
    Rig rig;
    // With the actor out of the way, only the command can start the fall.
    rig.actor->gameObject().setPosition(Vec2{100, 100});
    EventList commands;
    commands.add(rig.platform->gameObject(), "FallingPlatform", "Start Falling");
    commands.invoke();
    EXPECT_FALSE(rig.platform->isTriggered) << "the command does not mark the platform triggered";
    stepFrames(rig.scene, 31);
    EXPECT_FALSE(rig.collidable());

    EXPECT_TRUE(rig.platform->gameObject().callAll("Reset Platform", {}));
    EXPECT_TRUE(rig.collidable());
    EXPECT_EQ(rig.animator->currentState(), "Idle");
}

TEST(FallingPlatform, MissingReferencesAreReportedAndTheRestWorks) {
    Scene scene;
    GameObject& bare = scene.createObject("bare");
    FallingPlatform& noCollider = bare.addComponent<FallingPlatform>();
    scene.runCreation();
    EXPECT_TRUE(scene.log().contains("This Falling Platform has no Collider Attached to it"));
    EXPECT_TRUE(scene.log().contains("This falling platform has no animator attached to it"));
    stepFrames(scene, 2);
    noCollider.startFalling();
    noCollider.ResetPlatform();
    // Forty frames carry the wait past its end, so the moment of the fall is reached with neither
    // a collider nor an animator to act on.
    stepFrames(scene, 40);

    GameObject& o = scene.createObject("no animator");
    o.layer = Layer::Solid;
    o.addComponent<BoxCollider>().size = {32, 8};
    FallingPlatform& platform = o.addComponent<FallingPlatform>();
    scene.runCreation();
    addActor(scene, {0, 4}, {8, 12});
    stepFrames(scene, 31);
    EXPECT_FALSE(platform.myCollider->enabled) << "falls without an animation to play";
}

TEST(GameManagerReset, ResetsEveryEnabledActivePlatformAndNoOther) {
    Scene scene;
    GameManager& gm = addManager(scene);
    gm.ResetFallingPlatforms(); // none in the level: nothing happens

    FallingPlatform& a = addFallingPlatform(scene, {0, 0}, {32, 8});
    FallingPlatform& disabled = addFallingPlatform(scene, {100, 0}, {32, 8});
    FallingPlatform& inactive = addFallingPlatform(scene, {200, 0}, {32, 8});
    // No actor is present and no frame is stepped, so a flag that reads false afterwards can only
    // have been cleared by the reset.
    for (FallingPlatform* p : {&a, &disabled, &inactive})
        p->isTriggered = true;
    disabled.enabled = false;
    inactive.gameObject().setActive(false);
    gm.call("ResetFallingPlatforms", {});
    EXPECT_FALSE(a.isTriggered);
    EXPECT_TRUE(disabled.isTriggered);
    EXPECT_TRUE(inactive.isTriggered);
}

// ---- as the player experiences it

TEST(FallingPlatformRun, APlayerGlidingBackAfterItsDeathStandsOnNothing) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {"#......#", "#..S...#", "########"});
    PlayerScenario p(scene, level.feet('S'));
    p.hold({}, 3);
    ASSERT_TRUE(p.last().onGround);
    p.player.Die();
    ASSERT_EQ(p.step().state, Player::States::Respawn);
    ASSERT_TRUE(p.player.onGround) << "the flag of its last living frame";
    // A platform whose top strip holds the dead player's feet.
    FallingPlatform& platform = addFallingPlatform(scene, p.feet() - Vec2{0, 4}, {32, 8});
    // The old ground flag and the feet in the strip would together look like a standing actor. The
    // state is checked first in each frame, so the player cannot simply have moved off.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(p.step().state, Player::States::Respawn) << "still holding still, frame " << i;
        ASSERT_FALSE(platform.isTriggered) << "frame " << i;
    }
}

// A gap in the floor bridged by a falling platform, with spikes at the bottom of the pit.
const std::vector<std::string> kPit = {
    "############", "#..........#", "#.S........#", "#####..#####", "#####^^#####", "############",
};

TEST(FallingPlatformRun, GivesWayUnderThePlayerAndIsResetWhenThePlayerRespawns) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kPit);
    const Vec2 start = level.feet('S');
    GameObject& spawn = addPoint(scene, {start.x, start.y + 9});
    GameManager& gm = addManager(scene, &spawn);
    // This entry links the respawn to the platform; without it nothing in this scene would make
    // the platform solid again.
    gm.OnPlayerRespawnEvents.add(gm.gameObject(), "GameManager", "ResetFallingPlatforms");
    for (int i = 0; i < 2; ++i)
        addSpike(scene, level.marker('^', i) + Vec2{8, 4}, {16, 8}, Spike::Directions::Up);
    // The box spans x 80 to 112 and y 40 to 48, filling the two-tile gap with its top level with
    // the floor at 48.
    FallingPlatform& platform = addFallingPlatform(scene, {96, 44}, {32, 8});
    PlayerScenario p(scene, start);
    p.player.RespawnTime = 0.3f;

    ASSERT_TRUE(p.stepUntil({.x = 1}, 120, [](const PlayerFrame& f) { return f.feet.x >= 92.0f; }));
    EXPECT_TRUE(platform.isTriggered);
    // Ten frames fit well inside the 30-frame wait, so the platform is triggered but still solid.
    p.hold({}, 10);
    EXPECT_EQ(p.last().feet.y, 48.0f) << "still standing on it";
    EXPECT_TRUE(platform.myCollider->enabled);

    ASSERT_TRUE(p.stepUntil({}, 60, [](const PlayerFrame& f) { return f.state == Player::States::Respawn; }))
        << "falls through onto the spikes";
    EXPECT_EQ(platform.myAnimator->currentState(), "Fall");
    EXPECT_FALSE(platform.myCollider->enabled);

    ASSERT_TRUE(p.stepUntil({}, 120, [](const PlayerFrame& f) { return f.state == Player::States::Normal; }));
    EXPECT_EQ(p.last().feet, start);
    EXPECT_FALSE(platform.isTriggered);
    EXPECT_TRUE(platform.myCollider->enabled);
    EXPECT_EQ(platform.myAnimator->currentState(), "Idle");

    ASSERT_TRUE(p.stepUntil({.x = 1}, 120, [](const PlayerFrame& f) { return f.feet.x >= 92.0f; }));
    EXPECT_TRUE(platform.isTriggered) << "gives way again";
}

} // namespace
} // namespace ledge::test
