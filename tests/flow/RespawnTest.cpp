/*
 * Kills the player in a small hall and follows the way back: a pause on the spot, a glide to the
 * spawn point, then normal control. Hall builds the level, the spawn point, a recorder, an
 * optional manager and the player, in that order, since the later ones need the earlier. The tests
 * start the death by calling Die() between frames, then step the scene and compare the player's
 * state and position with log lines and recorded events. The frame counts depend on the default
 * pause and on the RespawnTime a test sets before the death.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FlowWorld.h"
#include "platform/Sprite.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// With the default pause of 0.5 s, the 30th frame after the death is the first that glides (the
// pause timer passes 0.5 there); with a glide of 0.5 s the 59th frame ends it.
constexpr int kPauseFrames = 29;
// The glide runs from frame 30 to frame 59, which is 30 frames or 0.5 s. A change to the default
// pause or to the frame time shifts both constants.
constexpr int kReturnFrameHalfSecondGlide = 59;

// S and X are on the same row, 16 columns apart, so the glide runs level and to the left.
const std::vector<std::string> kHall = {
    "#......................#",
    "#......................#",
    "#.S...............X....#",
    "########################",
};

// The player object stands 9 units above its feet (box 14 tall, 2 below the position).
Vec2 objectAt(Vec2 feet) {
    return {feet.x, feet.y + 9.0f};
}

struct Hall {
    Scene scene;
    AsciiLevel level;
    GameObject* spawn = nullptr;
    GameManager* manager = nullptr;
    Recorder* events = nullptr;
    // Created in the constructor's body, because it needs the finished level to find its starting
    // feet.
    std::unique_ptr<PlayerScenario> p;

    // Without a manager the pointer stays null and the recorder hears of no death or respawn, only
    // of heals, which come from the player's own Health.
    explicit Hall(bool withManager = true) {
        level = buildAsciiLevel(scene, kHall);
        spawn = &addPoint(scene, objectAt(level.feet('S')), "spawn");
        events = &addRecorder(scene);
        if (withManager) {
            manager = &addManager(scene, spawn);
            manager->OnPlayerDeadEvents.add(events->gameObject(), "Recorder", "Dead");
            manager->OnPlayerRespawnEvents.add(events->gameObject(), "Recorder", "Respawned");
        }
        p = std::make_unique<PlayerScenario>(scene, level.feet('X'));
        p->health.OnTakeHealEvent.add(events->gameObject(), "Recorder", "Healed");
        // Three frames without input pass before a test begins, so the frame counts in the tests
        // start after them.
        p->hold({}, 3);
    }
    Player& player() { return p->player; }
    int spriteOrder() { return p->sprite.getComponent<SpriteRenderer>()->sortingOrder; }
    // Steps until the player is out of Respawn; the number of frames that took, or -1.
    int framesToReturn(int limit = 200) {
        for (int i = 1; i <= limit; ++i)
            if (p->step().state != Player::States::Respawn) return i;
        // The limit keeps a player that never returns from blocking the run; -1 then fails the
        // caller's check.
        return -1;
    }
};

// A player built with only its box (no Health, no animation) dies, glides back and plays on: the
// entry skips the "Fall" it cannot play and the exit the healing it cannot give.
TEST(Respawn, APlayerWithoutHealthOrAnimatorComesBackAllTheSame) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kHall);
    GameManager& manager = addManager(scene, &addPoint(scene, objectAt(level.feet('S')), "spawn"));
    manager.TileSize = {16, 16};
    GameObject& o = scene.createObject("player");
    o.tag = "Player";
    o.setPosition(objectAt(level.feet('X')));
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = PlayerScenario::kBoxSize;
    box.offset = PlayerScenario::kBoxOffset;
    Player& player = o.addComponent<Player>();
    player.solid_layer = kSolid;
    player.RespawnTime = 0.2f;
    scene.runCreation();
    stepFrames(scene, 3);
    // Makes sure the scene really lacks both parts, since the test would prove nothing if the
    // player had brought them along.
    ASSERT_EQ(o.getComponent<Health>(), nullptr);
    ASSERT_EQ(player.animator.get(), nullptr);
    player.Die();
    EXPECT_TRUE(player.isIn(Player::States::Respawn));
    int frames = 0;
    // A glide of 0.2 s is 12 frames, so the return is due around frame 29 + 12 = 41. The cap of
    // 120 only ends the loop when it never comes.
    while (player.isIn(Player::States::Respawn) && frames < 120) {
        scene.step();
        ++frames;
    }
    EXPECT_TRUE(player.isIn(Player::States::Normal)) << "after " << frames << " frames";
    EXPECT_EQ(o.position().xy(), objectAt(level.feet('S')));
    EXPECT_TRUE(scene.log().contains("Player Respawn"));
}

TEST(Respawn, HoldsStillThenGlidesBackAndResumesExactlyOnTheSpawnPoint) {
    Hall h;
    h.player().RespawnTime = 0.5f;
    const Vec2 deathAt = h.p->feet();
    // Takes effect within the call: speed, animation and drawing order are checked before the next
    // step.
    h.player().Die();
    EXPECT_EQ(h.player().Speed, Vec2(0, 0));
    EXPECT_EQ(h.p->animator.currentState(), "Fall");
    EXPECT_EQ(h.spriteOrder(), 1) << "drawn over the level while dead";

    for (int i = 1; i <= kPauseFrames; ++i)
        ASSERT_EQ(h.p->step().feet, deathAt) << "pause frame " << i;

    const Vec2 target = pos(*h.spawn);
    float distance = (pos(h.p->object) - target).length();
    const float firstDistance = distance;
    for (int i = kPauseFrames + 1; i < kReturnFrameHalfSecondGlide; ++i) {
        const PlayerFrame& f = h.p->step();
        ASSERT_EQ(f.state, Player::States::Respawn) << "frame " << i;
        const float now = (f.position - target).length();
        // Zero is let through because the player may reach the target before the last glide frame,
        // and from there the distance cannot shrink further.
        ASSERT_TRUE(now < distance || now == 0.0f) << "frame " << i << " comes closer";
        distance = now;
        if (i == kPauseFrames + 1) {
            EXPECT_LT(firstDistance - now, firstDistance / 20.0f) << "starts slowly";
        }
    }

    // Frame 59, the one that ends the glide. It is kept as a copy because its feet are compared
    // again after ten more frames.
    const PlayerFrame back = h.p->step();
    EXPECT_EQ(back.state, Player::States::Normal);
    EXPECT_EQ(back.position, target);
    EXPECT_EQ(h.p->object.position().z, 0.0f);
    EXPECT_EQ(h.spriteOrder(), -1);
    EXPECT_GT(back.spriteScale.x, 1.3f) << "pops in squashed";
    EXPECT_LT(back.spriteScale.y, 0.7f);
    EXPECT_EQ(back.log, (std::vector<std::string>{"Player Respawn"}));
    EXPECT_EQ(h.events->count("Dead"), 1u);
    EXPECT_EQ(h.events->count("Respawned"), 1u);

    h.p->hold({.x = 1}, 10);
    EXPECT_GT(h.p->last().feet.x, back.feet.x) << "under control again";
}

TEST(Respawn, ReturnHealsAHurtOrDeadPlayerButNotAFullOne) {
    struct Case {
        const char* what;
        int damage;
        std::size_t heals;
    };
    // The return goes through TakeHeal's rules: at full health the heal is refused and sends no
    // event. The hit of 3 also sets dead, which has to be cleared before the heal, as a dead
    // Health refuses it.
    for (const Case& c :
         {Case{"full health (spikes, crushing)", 0, 0}, Case{"hurt", 2, 1}, Case{"killed by damage", 3, 1}}) {
        Hall h;
        if (c.damage > 0) h.p->health.TakeDamage(c.damage);
        h.player().Die();
        ASSERT_GT(h.framesToReturn(), 0) << c.what;
        EXPECT_FALSE(h.p->health.dead) << c.what;
        EXPECT_EQ(h.p->health.health, 3) << c.what;
        EXPECT_EQ(h.events->count("Healed"), c.heals) << c.what;
    }
}

TEST(Respawn, WithoutAGlideTimeTheReturnComesOnTheFirstGlideFrame) {
    for (float glide : {0.0f, -1.0f}) {
        Hall h;
        h.player().RespawnTime = glide;
        h.player().Die();
        // Only the glide falls away: the pause still lasts its 29 frames, and frame 30 puts the
        // player on the spawn point at once.
        EXPECT_EQ(h.framesToReturn(), kPauseFrames + 1) << "RespawnTime " << glide;
        EXPECT_EQ(h.p->last().position, pos(*h.spawn));
    }
}

TEST(Respawn, WithoutASpawnPointThePlayerGoesBackToWhereItStarted) {
    enum class Missing { Manager, SpawnPoint, DestroyedSpawnPoint };
    for (Missing missing : {Missing::Manager, Missing::SpawnPoint, Missing::DestroyedSpawnPoint}) {
        Hall h(missing != Missing::Manager);
        const Vec2 started = objectAt(h.level.feet('X'));
        // Walks away from the start first; a player that died where it started could not show that
        // it was brought back.
        h.p->hold({.x = -1}, 30);
        ASSERT_NE(pos(h.p->object), started);
        if (missing == Missing::SpawnPoint) h.manager->LevelSpawnPoint = nullptr;
        if (missing == Missing::DestroyedSpawnPoint) {
            h.spawn->destroy();
            // Lets the destruction go through before the death, so that the manager's reference is
            // already stale when the player asks for the spawn point.
            h.p->step();
        }
        // Leaves only the lines of this death in the log to be counted.
        h.scene.log().clear();
        h.player().Die();
        EXPECT_EQ(h.scene.log().count("There is no spawn point so the player respawns where it started"), 1u);
        ASSERT_GT(h.framesToReturn(), 0);
        EXPECT_EQ(pos(h.p->object), started);
        // The respawn line is written by way of the manager, so without one the player returns but
        // the log stays silent about it.
        EXPECT_EQ(h.scene.log().contains("Player Respawn"), missing != Missing::Manager);
    }
}

TEST(Respawn, TheSpawnPointIsTheOneCurrentAtTheDeath) {
    Hall h;
    h.player().RespawnTime = 0.5f;
    GameObject& later = addPoint(h.scene, objectAt(h.level.feet('X') + Vec2{32, 0}), "later");
    h.player().Die();
    // 40 frames are past the pause of 29, so the spawn point is swapped in mid-glide. The target
    // was fixed at the death and does not follow.
    h.p->hold({}, 40);
    h.manager->LevelSpawnPoint = &later;
    ASSERT_GT(h.framesToReturn(), 0);
    EXPECT_EQ(pos(h.p->object), pos(*h.spawn));
}

TEST(Respawn, DyingAgainWhileRespawningOnlyAnnouncesTheDeathAgain) {
    Hall h;
    h.player().RespawnTime = 0.5f;
    h.player().Die();
    h.p->hold({}, 10);
    h.player().Die();
    // 59 - 10 = 49 frames remain. A second death that restarted the sequence would need the full
    // 59 again.
    EXPECT_EQ(h.framesToReturn(), kReturnFrameHalfSecondGlide - 10) << "pause and glide go on undisturbed";
    EXPECT_EQ(h.scene.log().count("Player Dead"), 2u);
    EXPECT_EQ(h.events->count("Dead"), 2u);
    EXPECT_EQ(h.scene.log().count("Player Respawn"), 1u);
}

// The straight glide back passes a door, a checkpoint, a potion, a refill and a spike: none of them
// may act on the dead player.
TEST(Respawn, GlidingBackThroughTheLevelTouchesNothing) {
    Hall h;
    // 60 glide frames instead of 30 halve the average distance per frame, which gives each object
    // on the way more frames in which it could react.
    h.player().RespawnTime = 1.0f;
    // Leaves 2 of 3 health, so there is room for the potion to heal if it were touched.
    h.p->health.TakeDamage(1);
    const float y = pos(h.p->object).y;
    // From here on the objects stand 32 apart at the height of the player's position, right on the
    // line of the glide.
    Door& door = addDoor(h.scene, {80, y});
    Checkpoint& checkpoint = addCheckpoint(h.scene, {112, y}, nullptr);
    HealthPotion& potion = addPotion(h.scene, {144, y});
    Refill& refill = addRefill(h.scene, {176, y});
    addSpike(h.scene, {208, y}, {16, 16}, Spike::Directions::Left);
    h.p->step();
    h.p->step({.x = -1, .dash = true}); // dies dashing: the cooldown stays frozen during the glide
    ASSERT_GT(h.player().dashCooldownLeft(), 0.0f);
    h.player().Die();
    ASSERT_GT(h.framesToReturn(), 0);
    EXPECT_GT(h.player().dashCooldownLeft(), 0.0f) << "the refill gave nothing back";
    EXPECT_TRUE(door.Pickable);
    EXPECT_TRUE(checkpoint.Pickable);
    EXPECT_TRUE(potion.isPickable());
    EXPECT_TRUE(refill.isPickable());
    EXPECT_EQ(h.scene.log().count("Next Level"), 0u);
    // A count of 1 shows that the spike did not announce a second death.
    EXPECT_EQ(h.scene.log().count("Player Dead"), 1u);
    // The checkpoint must not have replaced the spawn point in passing.
    EXPECT_EQ(pos(*h.manager->LevelSpawnPoint), pos(*h.spawn));
    EXPECT_EQ(h.p->health.health, 3) << "healed by the return, not by the potion";
}

} // namespace
} // namespace ledge::test
