/*
 * Plays checkpoints and the level's door in a small corridor, mostly by walking a real player
 * through it. Touching a checkpoint makes its spawn point the manager's LevelSpawnPoint, which is
 * where a dead player comes back; touching the door logs "Next Level". Pickable turns false once
 * either has been used, so the tests read it, the log, the animator states and the spawn point to
 * see what happened. Further cases take away the manager, an animator, the camera or the player's
 * tag.
 */
#include <gtest/gtest.h>

#include "FlowWorld.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// Two checkpoints and a door along one corridor; the player starts at its left end.
const std::vector<std::string> kCorridor = {
    "#..........................#",
    "#..........................#",
    "#P.A.......B..........D....#",
    "############################",
};

// The player's object sits 9 units above its feet, so a player respawned at such a point stands
// exactly on the marker.
Vec2 objectAt(Vec2 feet) {
    return {feet.x, feet.y + 9.0f};
}
// Half of 16: an area 16 units high and centred here rests on the floor.
Vec2 areaAt(Vec2 feet) {
    return {feet.x, feet.y + 8.0f};
}

// The scene owns the objects and the raw pointers merely refer to them. It is declared before the
// player scenario, which works on it, and so is destroyed after it.
struct Corridor {
    Scene scene;
    AsciiLevel level;
    GameObject* start = nullptr;
    GameObject* spawnA = nullptr;
    GameObject* spawnB = nullptr;
    Checkpoint* a = nullptr;
    Checkpoint* b = nullptr;
    Door* door = nullptr;
    std::unique_ptr<PlayerScenario> p;

    explicit Corridor(bool withManager = true) {
        level = buildAsciiLevel(scene, kCorridor);
        start = &addPoint(scene, objectAt(level.feet('P')), "start");
        spawnA = &addPoint(scene, objectAt(level.feet('A')), "spawn A");
        spawnB = &addPoint(scene, objectAt(level.feet('B')), "spawn B");
        if (withManager) addManager(scene, start);
        a = &addCheckpoint(scene, areaAt(level.feet('A')), spawnA);
        b = &addCheckpoint(scene, areaAt(level.feet('B')), spawnB);
        door = &addDoor(scene, areaAt(level.feet('D')));
        p = std::make_unique<PlayerScenario>(scene, level.feet('P'));
    }
    // Dereferences the instance, so a corridor built without a manager must be given one before
    // this is called.
    GameManager& manager() { return *GameManager::instance(scene); }
    // Walks toward the marker from either side until the feet reach or pass it, as a frame's
    // movement may skip the exact x. Areas on the way are touched too: going from P to D crosses A
    // and B. Callers assert the result, so running out of frames fails the test.
    bool walkTo(char marker, int maxFrames = 300) {
        const float x = level.feet(marker).x;
        const int dir = x > p->feet().x ? 1 : -1;
        return p->stepUntil({.x = dir}, maxFrames,
                            [&](const PlayerFrame& f) { return dir > 0 ? f.feet.x >= x : f.feet.x <= x; });
    }
    std::string look(const Checkpoint* c) { return c->myAnimator->currentState(); }
};

TEST(CheckpointRun, TheLastCheckpointTouchedDecidesTheRespawnAndTheDoorEndsTheLevelOnce) {
    Corridor c;
    ASSERT_TRUE(c.walkTo('A'));
    EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.spawnA);
    EXPECT_EQ(c.look(c.a), "Enabled");
    EXPECT_EQ(c.look(c.b), "Disabled") << "untouched ones show as not active";
    EXPECT_TRUE(c.b->Pickable) << "yet stay pickable";

    ASSERT_TRUE(c.walkTo('B'));
    EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.spawnB);
    EXPECT_EQ(c.look(c.a), "Disabled");
    EXPECT_EQ(c.look(c.b), "Enabled");

    // Walks back from B into A, which has already been used and must change nothing.
    ASSERT_TRUE(c.walkTo('A'));
    c.p->hold({}, 10);
    EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.spawnB) << "an earlier checkpoint does not come back";
    EXPECT_EQ(c.look(c.a), "Disabled");

    c.p->player.Die();
    ASSERT_TRUE(
        c.p->stepUntil({}, 120, [](const PlayerFrame& f) { return f.state == Player::States::Normal; }));
    // The player died at A, so standing at B shows that the later checkpoint decided the respawn.
    EXPECT_EQ(c.p->feet(), c.level.feet('B'));

    ASSERT_TRUE(c.walkTo('D'));
    c.p->hold({}, 60); // standing in the door
    EXPECT_EQ(c.scene.log().count("Next Level"), 1u);
    EXPECT_FALSE(c.door->Pickable);
}

TEST(Checkpoint, TouchingTheActiveOneAgainDoesNothing) {
    Corridor c;
    PixelCameraController& camera = addCamera(c.scene);
    ASSERT_TRUE(c.walkTo('A'));
    // Taken so that the check at the end can tell an animation that ran on from one restarted at
    // zero.
    const float animationTime = c.a->myAnimator->stateTime();
    // Spawn point and shake are both moved away from what an activation sets, so a second
    // activation would show in either.
    c.manager().LevelSpawnPoint = c.start; // as if some other rule had moved it
    camera.StopShake();
    c.p->hold({}, 5); // still inside A
    EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.start);
    EXPECT_EQ(camera.shakeTimeLeft(), 0.0f);
    EXPECT_GT(c.a->myAnimator->stateTime(), animationTime) << "not played again";
}

TEST(Checkpoint, ActivationShakesTheCameraSidewaysWhenThereIsOne) {
    Corridor c;
    PixelCameraController& camera = addCamera(c.scene);
    c.a->SetAsActive();
    EXPECT_FLOAT_EQ(camera.shakeTimeLeft(), 0.1f);
    // A second corridor without a camera: activation has to get as far as setting the spawn point.
    Corridor without;
    without.a->SetAsActive();
    EXPECT_EQ(without.manager().LevelSpawnPoint.get(), without.spawnA);
}

TEST(Checkpoint, WithoutASpawnPointItsOwnPlaceIsReadAtTheDeath) {
    Corridor c;
    // 48 units are three tiles, which puts this area between A and B, clear of both.
    GameObject& o = addTriggerArea(c.scene, areaAt(c.level.feet('A') + Vec2{48, 0}), {16, 16}, "bare");
    o.addComponent<Animator>();
    Checkpoint& bare = o.addComponent<Checkpoint>();
    // The component was added after the corridor was built; running creation is what logs the
    // message and fills in the missing spawn point.
    c.scene.runCreation();
    EXPECT_TRUE(c.scene.log().contains("This Check point has no spawnpoint transform attached to it and it "
                                       "will be set to it's own transform"));
    EXPECT_EQ(bare.SpawnPoint.get(), &o);
    bare.SetAsActive();
    // Tells a kept reference from a copied position: a copy taken at activation would bring the
    // player back at the old place. B itself is never activated here.
    o.setPosition(objectAt(c.level.feet('B'))); // moved after the activation
    c.p->player.Die();
    ASSERT_TRUE(
        c.p->stepUntil({}, 120, [](const PlayerFrame& f) { return f.state == Player::States::Normal; }));
    EXPECT_EQ(pos(c.p->object), objectAt(c.level.feet('B')));
}

TEST(Checkpoint, OnlyATaggedPlayerActivatesCheckpointsAndDoors) {
    {
        Corridor c;
        // Still a real player that walks through both checkpoints into the door, but the tag no
        // longer matches.
        c.p->object.tag = "Untagged";
        ASSERT_TRUE(c.walkTo('D'));
        c.p->hold({}, 10);
        EXPECT_TRUE(c.a->Pickable);
        EXPECT_TRUE(c.door->Pickable);
        EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.start);
    }
    {
        // Tagged "Player" but not one: an actor walking along the corridor's floor.
        Corridor c;
        Actor& impostor = addActor(c.scene, c.level.feet('P'), {8, 14}, "impostor");
        impostor.gameObject().tag = "Player";
        // P and D lie 21 tiles, or 336 units, apart, so 400 steps of one unit carry it through the
        // door's area and 64 units beyond. Stepping the scene after each unit gives the areas a
        // chance to notice it.
        for (int i = 0; i < 400; ++i) {
            impostor.MoveHExact(1);
            c.scene.step();
        }
        EXPECT_GT(pos(impostor).x, c.level.feet('D').x);
        EXPECT_TRUE(c.a->Pickable);
        EXPECT_TRUE(c.door->Pickable);
    }
}

TEST(Checkpoint, WithoutAManagerItSaysSoOnceAndWorksWhenOneAppears) {
    Corridor c(false);
    ASSERT_TRUE(c.walkTo('A'));
    // Twenty more frames of contact must not repeat the message.
    c.p->hold({}, 20);
    EXPECT_EQ(c.scene.log().count("There is no instance of the GameManager so the checkpoint won't work"),
              1u);
    EXPECT_TRUE(c.a->Pickable);
    GameManager& gm = addManager(c.scene, c.start);
    // The player has not left A, so one step with a manager present is enough; it need not walk in
    // again.
    c.p->step();
    EXPECT_FALSE(c.a->Pickable);
    EXPECT_EQ(gm.LevelSpawnPoint.get(), c.spawnA);
}

TEST(Checkpoint, WithoutAnAnimatorItStillBecomesTheRespawnPointAndOthersSkipIt) {
    Corridor c;
    // The last argument leaves out the animator. Its spawn point is borrowed from B, which makes
    // its activation distinguishable from that of A.
    Checkpoint& plain = addCheckpoint(c.scene, areaAt(c.level.feet('A') + Vec2{48, 0}), c.spawnB, false);
    EXPECT_TRUE(c.scene.log().contains("There is no animator assigned to this checkpoint"));
    // Activating A goes on to the other checkpoints, and the missing animator must not stop it.
    c.a->SetAsActive(); // asks the plain one to show as not active
    plain.SetAsActive();
    EXPECT_EQ(c.manager().LevelSpawnPoint.get(), c.spawnB);
    EXPECT_EQ(c.look(c.a), "Disabled");
}

TEST(Door, APickableFalseInTheLevelDataNeverEndsTheLevel) {
    Corridor c;
    // Set before the first step, so the door is already used up when the player arrives.
    c.door->Pickable = false;
    ASSERT_TRUE(c.walkTo('D'));
    c.p->hold({}, 10);
    EXPECT_EQ(c.scene.log().count("Next Level"), 0u);
}

TEST(Door, WithoutAManagerItSaysSoOnceAndStaysUsable) {
    Corridor c(false);
    ASSERT_TRUE(c.walkTo('D'));
    c.p->hold({}, 20);
    // The walk also crosses both checkpoints without a manager, but their message is worded
    // differently and does not add to this count.
    EXPECT_EQ(c.scene.log().count("There is no instance of the GameManager so the door won't work"), 1u);
    EXPECT_TRUE(c.door->Pickable);
    // No spawn point is passed: the door needs a manager to exist, not a place to respawn.
    addManager(c.scene);
    c.p->hold({}, 5);
    EXPECT_EQ(c.scene.log().count("Next Level"), 1u);
    EXPECT_FALSE(c.door->Pickable);
}

} // namespace
} // namespace ledge::test
