/*
 * Drives the melee blade through two setups: a full player scenario, where events in the attack
 * clip switch the blade, and a bare Arena, where the test calls setHitBox itself and moves targets
 * in and out of reach. Both take the blade's outline from addBladeShape, so the same reach applies
 * to either. Damage is observed only through Health after scene steps, because contact is found
 * while the scene advances, not when the blade is switched on. A swing lasts from the attack value
 * to the next value or ClearHitBox, and the tests count at most one hit per target within it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/HitBoxManager.h"
#include "enemies/EnemyKit.h"
#include "platform/Rigidbody.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

using HitBox = HitBoxManager::hitBoxes;

// A rectangle in front of its object: x from 4 to 20, y from -6 to 6.
const std::vector<Vec2> kBlade = {{4, -6}, {20, -6}, {20, 6}, {4, 6}};

PolygonCollider& addBladeShape(GameObject& o) {
    // Kept switched off: only its outline is used.
    PolygonCollider& shape = o.addComponent<PolygonCollider>();
    shape.enabled = false;
    shape.setPath(0, kBlade);
    return shape;
}

// The player's sword on its sprite, where the attack clip's events arrive: the "Attack" clip
// switches the blade on 0.1 s in and off at 0.3 s.
HitBoxManager& giveSword(PlayerScenario& p) {
    // The set is copied before the events go in, so the one playerAnimationSet() hands out stays
    // unedited.
    auto set = std::make_shared<AnimationSet>(*playerAnimationSet());
    for (AnimationClip& c : set->clips)
        if (c.name == "Attack") {
            // Value 0 switches the blade on and 1 switches it off. Both go in front of the events
            // the clip already has, in time order between themselves.
            c.events.insert(c.events.begin(), {{0.1f, "setHitBox", EventArg::ofInt(0)},
                                               {0.3f, "setHitBox", EventArg::ofInt(1)}});
        }
    p.animator.clips = set;
    HitBoxManager& sword = p.sprite.addComponent<HitBoxManager>();
    sword.attack1 = &addBladeShape(p.sprite);
    return sword;
}

TEST(HitBoxManager, EachSwingHitsAWormOnce) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {
                                                  "..........",
                                                  "..P.......",
                                                  "##########",
                                              });
    PlayerScenario p(scene, level.feet('P'));
    HitBoxManager& sword = giveSword(p);
    p.player.MeleeAttackDamage = 1;
    // The worm stands 14 units ahead of the player, inside the blade's span of 4 to 20, and y 16
    // is the top of the floor row.
    WormEnemy& worm = addWorm(scene, {level.feet('P').x + 14, 16});
    worm.MaxRun = 0; // stands within the blade's reach
    Health& wormHealth = healthOf(worm);
    p.step();
    ASSERT_EQ(wormHealth.health, 3);

    // Runs one full attack, from a single press until the player is back to Normal. The predicate
    // doubles as a per-frame counter of live frames: with more than five frames of contact, a loss
    // of one health can only mean that repeated contact was ignored.
    auto swing = [&] {
        int live = 0;
        p.step({.roar = true});
        EXPECT_EQ(p.last().state, Player::States::Attack);
        p.stepUntil({}, 60, [&](const PlayerFrame& f) {
            live += sword.isLive() ? 1 : 0;
            return f.state == Player::States::Normal;
        });
        EXPECT_GT(live, 5) << "the blade stays live over several frames of contact";
        EXPECT_FALSE(sword.isLive());
    };
    swing();
    EXPECT_EQ(wormHealth.health, 2) << "one hit for the whole swing";
    p.hold({}, 60); // the attack's cooldown
    swing();
    EXPECT_EQ(wormHealth.health, 1) << "the second swing hits again";
    EXPECT_EQ(p.health.health, p.health.maxHealth) << "the blade never hurts its owner";
}

TEST(HitBoxManager, DeathMidSwingSwitchesTheBladeOff) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {"..........", "..P.......", "##########"});
    PlayerScenario p(scene, level.feet('P'));
    HitBoxManager& sword = giveSword(p);
    p.step();
    p.step({.roar = true});
    // Bounded to 30 frames; the assertion after it makes sure the blade really was on, or the
    // check after death would prove nothing.
    p.stepUntil({}, 30, [&](const PlayerFrame&) { return sword.isLive(); });
    ASSERT_TRUE(sword.isLive());
    // No step follows before the check, so the blade has to be off by the time Die() returns.
    p.player.Die();
    EXPECT_FALSE(sword.isLive()) << "a swing cut off by death does not stay live through the respawn";
}

TEST(HitBoxManager, ABladeFacingLeftReachesLeft) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {"..........", ".....P....", "##########"});
    PlayerScenario p(scene, level.feet('P'), {.facing = Facings::Left});
    giveSword(p);
    // The worms stand 14 units to either side, so only the mirroring decides which is hit. Facing
    // left, the span 4 to 20 becomes -20 to -4, which holds the worm at -14.
    WormEnemy& behind = addWorm(scene, {level.feet('P').x + 14, 16}, 3, "right worm");
    WormEnemy& ahead = addWorm(scene, {level.feet('P').x - 14, 16}, 3, "left worm");
    behind.MaxRun = ahead.MaxRun = 0;
    p.step();
    p.step({.roar = true});
    p.hold({}, 30);
    EXPECT_EQ(healthOf(ahead).health, 2);
    EXPECT_EQ(healthOf(behind).health, 3);
}

// A fighter without a Player: a body with Health and a hit box child; targets are bodies with
// Health that the test moves in and out of the blade.
struct Arena {
    // Members are initialised in declaration order: body() already uses the scene for the fighter,
    // and the blade needs the fighter as its parent, so this order must stay.
    Scene scene;
    GameObject& fighter = body("fighter", {0, 0});
    GameObject& blade = scene.createObject("blade", &fighter);
    HitBoxManager& hitBox = blade.addComponent<HitBoxManager>();
    GameObject& shapes = scene.createObject("shapes"); // where the level keeps the attack outlines

    // The 8 x 8 box suits the blade's reach: at x 12 it covers 8 to 16, well inside 4 to 20, and
    // at x 60 it is far outside. A body added after the constructor needs another
    // scene.runCreation() from the test.
    GameObject& body(std::string name, Vec2 at) {
        GameObject& o = scene.createObject(std::move(name));
        o.setPosition(at);
        o.addComponent<BoxCollider>().size = {8, 8};
        o.addComponent<Rigidbody>();
        o.addComponent<Health>().maxHealth = 10;
        return o;
    }
    Arena() {
        // The outline comes from an object that is not under the fighter, and it is set before
        // creation runs.
        hitBox.attack1 = &addBladeShape(shapes);
        scene.runCreation();
        scene.step();
    }
};

// Health is traced as 10 while refused, 9 after the first landed hit, still 9 through three more
// entries, then 8 in the next swing.
TEST(HitBoxManager, RefusedHitsAreNotRememberedButLandedOnesAreForTheWholeSwing) {
    Arena a;
    GameObject& target = a.body("target", {12, 0});
    Health& h = *target.getComponent<Health>();
    // A second box on the same object: touching with both is still one target.
    target.addComponent<BoxCollider>().size = {4, 4};
    a.scene.runCreation();
    h.invincible = true; // set by the level: stays until cleared
    a.hitBox.setHitBox(HitBox::AttackHitBox);
    stepFrames(a.scene, 2);
    EXPECT_EQ(h.health, 10) << "invincible: refused";
    // The target leaves and a step passes before invincibility ends, so coming back is a new
    // contact rather than a continued one.
    target.setPosition(Vec2{60, 0});
    a.scene.step();
    h.invincible = false;
    target.setPosition(Vec2{12, 0});
    stepFrames(a.scene, 2);
    EXPECT_EQ(h.health, 9)
        << "re-entering after the invincibility ended, in the same swing: hit, by 1 without a Player";
    for (int i = 0; i < 3; ++i) {
        target.setPosition(Vec2{60, 0});
        a.scene.step();
        target.setPosition(Vec2{12, 0});
        a.scene.step();
    }
    EXPECT_EQ(h.health, 9) << "already hit in this swing";
    a.hitBox.ClearHitBox();
    a.scene.step();
    a.hitBox.setHitBox(HitBox::AttackHitBox);
    a.scene.step();
    EXPECT_EQ(h.health, 8) << "a new swing";
    EXPECT_EQ(a.fighter.getComponent<Health>()->health, 10) << "the owner is never hit";
}

TEST(HitBoxManager, OnlyTheAttackValueSwitchesTheBladeOn) {
    Arena a;
    // The values 2, -1 and 7 stand for whatever integer a clip event might carry. The blade is
    // switched on again before each, so every value has something to switch off.
    for (int v : {1, 2, -1, 7}) {
        a.hitBox.setHitBox(HitBox::AttackHitBox);
        ASSERT_TRUE(a.hitBox.isLive());
        a.hitBox.setHitBox(static_cast<HitBox>(v));
        EXPECT_FALSE(a.hitBox.isLive()) << v;
    }
    a.hitBox.setHitBox(HitBox::AttackHitBox);
    EXPECT_EQ(a.hitBox.liveArea()->getPath(0), kBlade);
    a.hitBox.ClearHitBox();
    EXPECT_FALSE(a.hitBox.isLive()) << "what the owner's death calls";
}

TEST(HitBoxManager, AMissingOrEmptyAttackShapeIsOneLineAndNoBlade) {
    // Each variant gets a fresh Arena, so the log count at the end belongs to that variant alone.
    for (bool empty : {false, true}) {
        Arena a;
        if (empty)
            a.hitBox.attack1->setPathCount(0);
        else
            a.shapes.destroy();
        GameObject& target = a.body("target", {12, 0});
        a.scene.runCreation();
        a.scene.step(); // the destruction is done at the end of the frame
        for (int i = 0; i < 3; ++i) {
            a.hitBox.setHitBox(HitBox::AttackHitBox);
            EXPECT_FALSE(a.hitBox.isLive());
            a.scene.step();
        }
        EXPECT_EQ(target.getComponent<Health>()->health, 10);
        // Three attempts were made, yet the line appears once: the report is not repeated per
        // swing.
        EXPECT_EQ(a.scene.log().count("This HitBoxManager has no attack1 hit box with a path"), 1u);
    }
}

TEST(HitBoxManager, WithoutAnOwnerHealthItSaysSoAndHitsEveryone) {
    Scene scene;
    GameObject& loner = scene.createObject("loner");
    // The body is here and not on the target, and there is no Health on this object or above it,
    // which is what triggers the message.
    loner.addComponent<Rigidbody>();
    HitBoxManager& hb = loner.addComponent<HitBoxManager>();
    hb.attack1 = &addBladeShape(loner);
    GameObject& target = scene.createObject("target");
    target.setPosition(Vec2{12, 0});
    target.addComponent<BoxCollider>().size = {8, 8};
    target.addComponent<Health>().maxHealth = 2;
    scene.runCreation();
    scene.step();
    EXPECT_EQ(scene.log().count("There is no owner health component asigned to this HitBoxManager"), 1u);
    hb.setHitBox(HitBox::AttackHitBox);
    scene.step();
    EXPECT_EQ(target.getComponent<Health>()->health, 1);
}

} // namespace
} // namespace ledge::test
