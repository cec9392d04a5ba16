/*
 * Fires projectiles from a spawner and checks their path, what stops them and whom they hurt. A
 * template arrow is built first, a Shooter or the player's bow points its spawner at it, and each
 * shot is a new object that moves as the scene steps. track() follows a shot until it is gone, and
 * the tests then compare its last surviving position with the geometry of the level. Creation has
 * to run after the references are set and before a shot is fired. Tiles are 16 units wide, and the
 * arrow's front edge lies 3 units ahead of its position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/Projectile.h"
#include "combat/ProjectileSpawner.h"
#include "enemies/EnemyKit.h"
#include "platform/Rigidbody.h"
#include "presentation/PixelCameraController.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// An arrow template: a 6 x 2 trigger box with a body, flying `speed` units per frame.
Projectile& addArrowTemplate(Scene& scene, Vec2 speed, LayerMask solid = kSolid) {
    GameObject& o = scene.createObject("arrow");
    o.isTemplate = true;
    auto& box = o.addComponent<BoxCollider>();
    box.size = {6, 2};
    box.isTrigger = true;
    o.addComponent<Rigidbody>();
    Projectile& p = o.addComponent<Projectile>();
    p.Speed = speed;
    p.DamageOnHit = 1;
    p.solid_layer = solid;
    return p;
}

// The template carries a Projectile too, yet the tests expect an empty list when it is the only
// one in the scene, so findAll has to leave templates out.
std::vector<Projectile*> flying(Scene& scene) {
    std::vector<Projectile*> out;
    scene.findAll(out);
    return out;
}

// A shooter with Health and a body, facing by the sign of its x scale, with the spawner on a child
// and the gun barrel `barrel` away from the shooter's position.
struct Shooter {
    // The order of these members matters: the spawner's object is created as a child of body,
    // which must exist by then.
    Scene& scene;
    GameObject& body;
    ProjectileSpawner& spawner;

    Shooter(Scene& s, Vec2 at, Projectile& arrow, Vec2 barrel = {6, 0}, float facing = 1)
        : scene(s), body(s.createObject("shooter")),
          spawner(s.createObject("bow", &body).addComponent<ProjectileSpawner>()) {
        body.setPosition(at);
        body.setLocalScale(Vec3(facing, 1, 1));
        body.addComponent<BoxCollider>().size = {8, 8};
        body.addComponent<Rigidbody>();
        body.addComponent<Health>().maxHealth = 3;
        // As a grandchild of the body, the barrel follows its position and its mirroring: with
        // facing -1 an offset of 6 ends up 6 units to the left.
        GameObject& muzzle = s.createObject("barrel", &spawner.gameObject());
        muzzle.setLocalPosition(Vec3(barrel.x, barrel.y, 0));
        spawner.gunBarrel = &muzzle;
        spawner.projectile = &arrow;
        // Creation comes last because a spawner without an owner's Health reports it at that
        // point, so the Health must already be on the body.
        s.runCreation();
    }
    // Calls the spawner directly, without an animation event, so the shot exists before the next
    // step. The reference is good only while the shot lives; track() holds a Ref for that reason.
    Projectile& fire() {
        Projectile* shot = spawner.InstantiateProjectile();
        EXPECT_NE(shot, nullptr);
        return *shot;
    }
};

// Steps until the shot is gone (or `maxFrames` pass), returning its position after each frame it
// survived.
std::vector<Vec2> track(Scene& scene, Projectile& shot, int maxFrames = 300) {
    std::vector<Vec2> at;
    // The Ref turns false once the shot is destroyed, which makes it the loop's exit test. The
    // frame that ends the shot adds no position, so back() is where it stood one frame before it
    // vanished.
    Ref<Projectile> ref(&shot);
    for (int i = 0; i < maxFrames && ref; ++i) {
        scene.step();
        if (ref) at.push_back(ref->position());
    }
    EXPECT_FALSE(ref) << "the shot should be gone";
    return at;
}

TEST(Projectile, AnArrowFromTheBowHurtsAWormAndVanishes) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {
                                                  "..................",
                                                  "..P..........W....",
                                                  "##################",
                                              });
    PlayerScenario p(scene, level.feet('P'));
    auto set = std::make_shared<AnimationSet>(*playerAnimationSet());
    for (AnimationClip& c : set->clips)
        if (c.name == "Shoot") c.events.insert(c.events.begin(), {0.1f, "InstantiateProjectile", {}});
    p.animator.clips = set;
    ProjectileSpawner& bow = p.sprite.addComponent<ProjectileSpawner>();
    GameObject& barrel = scene.createObject("barrel", &p.sprite);
    barrel.setLocalPosition(Vec3(10, -4, 0)); // world (50, 20): level with the worm
    bow.gunBarrel = &barrel;
    bow.projectile = &addArrowTemplate(scene, {4, 0});
    WormEnemy& worm = addWorm(scene, level.feet('W'));
    worm.MaxRun = 0;
    scene.runCreation();

    p.step();
    p.step({.shoot = true});
    // The clip fires 0.1 s in, so the shot appears some frames after the press.
    ASSERT_TRUE(p.stepUntil({}, 30, [&](const PlayerFrame&) { return !flying(scene).empty(); }));
    ASSERT_EQ(flying(scene).size(), 1u);
    Projectile& arrow = *flying(scene).front();
    EXPECT_EQ(arrow.owner.get(), &p.health);
    const std::vector<Vec2> path = track(scene, arrow);
    // Writing i + 1 < size() instead of subtracting from the unsigned size keeps the loop from
    // wrapping round when the path is empty.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        EXPECT_EQ(path[i].x - path[i - 1].x, 4.0f) << "whole steps of 4 units per frame";
        EXPECT_EQ(path[i].y, 20.0f);
    }
    // The worm's box starts at x = 211: the arrow's box ends short of it in its last frame and
    // reaches it with the next step.
    EXPECT_LT(path.back().x + 3.0f, 211.0f);
    // From 50 in steps of 4 the last position is 206: the front edge is at 209 there and would be
    // at 213 after one more step.
    EXPECT_GE(path.back().x + 3.0f + 4.0f, 211.0f);
    EXPECT_EQ(healthOf(worm).health, 2);
    EXPECT_EQ(p.health.health, p.health.maxHealth);
    EXPECT_TRUE(flying(scene).empty());
}

TEST(Projectile, StopsAtTheFirstWallItTouches) {
    Scene scene;
    buildAsciiLevel(scene, {
                               "..........",
                               "......#...",
                               "##########",
                           }); // the wall's face at x = 96
    // Height 24 is the middle of the row that holds the wall. The arrow's box spans 23 to 25,
    // clear of the floor's top at 16, so only the wall can stop it.
    Shooter s(scene, {20, 24}, addArrowTemplate(scene, {3, 0}));
    const std::vector<Vec2> path = track(scene, s.fire());
    EXPECT_EQ(path.back().x, 92.0f)
        << "26, 29, ..., 92 last, its box one unit short of the face; at 95 it touches";
}

TEST(Projectile, FiredLeftItIsMirroredAndItsRemaindersRoundToEven) {
    Scene scene;
    GameObject& camera = scene.createObject("camera");
    // The camera is made before the Shooter, whose constructor runs creation for both.
    auto& cam = camera.addComponent<PixelCameraController>();
    Shooter s(scene, {100.5f, 50}, addArrowTemplate(scene, {2.5f, 0.5f}), {6, 0}, -1);
    Projectile& shot = s.fire();
    EXPECT_EQ(shot.gameObject().localScale().x, -1.0f);
    EXPECT_EQ(shot.Speed, (Vec2{-2.5f, 0.5f}));
    // Read before any step, so the shake comes from the firing itself.
    EXPECT_EQ(cam.shakeTimeLeft(), 0.05f);
    scene.step();
    EXPECT_EQ(shot.position(), (Vec2{92, 50}))
        << "94.5 rounds to even on activation, then a step of -2.5 rounds to -2";
    std::vector<Vec2> steps;
    // The first step left remainders of -0.5 and 0.5. Adding the speed gives -3 and 1 with nothing
    // left over, then -2.5 and 0.5 round to -2 and 0, and the pattern repeats every two frames.
    for (int i = 0; i < 4; ++i) {
        const Vec2 before = shot.position();
        scene.step();
        steps.push_back(shot.position() - before);
        EXPECT_LE(std::fabs(shot.remainder().x), 0.5f);
    }
    EXPECT_EQ(steps, (std::vector<Vec2>{{-3, 1}, {-2, 0}, {-3, 1}, {-2, 0}}));
}

TEST(Projectile, TheStoppingLayerIsTheHighestLayerOfTheSet) {
    struct Case {
        LayerMask mask;
        int layer;
    };
    // The result is the index of the highest set bit, or -1 for an empty mask. 0x80000001 tells
    // highest from lowest, and the masks with bit 31 set would go wrong in signed arithmetic.
    for (const Case& c : {Case{0u, -1}, Case{1u, 0}, Case{kSolid, 8}, Case{kSolid | kOneWay, 9},
                          Case{0x80000000u, 31}, Case{0xFFFFFFFFu, 31}, Case{0x80000001u, 31}})
        EXPECT_EQ(Projectile::stoppingLayer(c.mask), c.layer) << std::hex << c.mask;
}

TEST(Projectile, ItFliesThroughTheOtherLayersOfItsSet) {
    Scene scene;
    buildAsciiLevel(scene, {
                               "..........",
                               "....#..=..",
                               "##########",
                           }); // a solid tile from x = 64, a one-way tile from x = 112
    // The higher of the two layers is the one-way tile's. Were the solid tile to count, the shot
    // would last be seen at 58; instead it gets to 106, as the next step to 110 puts its front
    // edge at 113.
    Shooter s(scene, {20, 24}, addArrowTemplate(scene, {4, 0}, kSolid | kOneWay));
    const std::vector<Vec2> path = track(scene, s.fire());
    EXPECT_GT(path.back().x, 80.0f) << "through the solid tile";
    EXPECT_LE(path.back().x, 112.0f) << "stopped at the one-way tile, the set's highest layer";
}

TEST(Projectile, WithAnEmptySetNothingStopsItButItVanishesPastTheLevel) {
    Scene scene;
    buildAsciiLevel(scene, {
                               "..........",
                               "....#.....",
                               "##########",
                           }); // 160 units wide
    Projectile& arrow = addArrowTemplate(scene, {4, 0}, 0);
    Shooter s(scene, {20, 24}, arrow);
    const std::vector<Vec2> path = track(scene, s.fire());
    // The bounds allow one step of 4 either way, since the shot may cross the margin at any point
    // within a step.
    EXPECT_GT(path.back().x, 160.0f + arrow.OutOfBoundsMargin - 4.0f)
        << "flew through the wall and beyond the level";
    EXPECT_LE(path.back().x, 160.0f + arrow.OutOfBoundsMargin + 4.0f) << "and vanished once past the margin";
}

TEST(Projectile, ATargetThatRefusedTheHitIsNeverTriedAgainNorIsTheShooter) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "..........", "##########"});
    // The shot starts inside its shooter; a target with two boxes is invincible while the shot
    // passes the first; a plain target lies behind both.
    Shooter s(scene, {20, 24}, addArrowTemplate(scene, {2, 0}), {0, 0});
    GameObject& twoBoxes = scene.createObject("two boxes");
    twoBoxes.setPosition(Vec2{50, 24});
    twoBoxes.addComponent<BoxCollider>().size = {4, 8};
    // The second box is centred at x 80, past the point where invincibility is lifted.
    twoBoxes.addComponent<BoxCollider>().offset = {30, 0};
    twoBoxes.addComponent<Rigidbody>();
    Health& first = twoBoxes.addComponent<Health>();
    first.maxHealth = 3;
    first.invincible = true;
    GameObject& behind = s.body.scene().createObject("behind");
    behind.setPosition(Vec2{120, 24});
    behind.addComponent<BoxCollider>().size = {4, 8};
    Health& second = behind.addComponent<Health>();
    second.maxHealth = 3;
    scene.runCreation();
    Ref<Projectile> shot(&s.fire());
    // Stepped by hand because invincibility must end midway: beyond x 60 the arrow has cleared the
    // first box, which ends at 52, but not yet reached the second. At 2 units a frame, 60 frames
    // from x 20 would lead to 140, beyond the last target at 120.
    for (int i = 0; i < 60 && shot; ++i) {
        if (shot->position().x > 60.0f) first.invincible = false;
        scene.step();
    }
    EXPECT_EQ(s.body.getComponent<Health>()->health, 3) << "the shooter";
    EXPECT_EQ(first.health, 3) << "its second box is not a second chance";
    EXPECT_EQ(second.health, 2);
    EXPECT_FALSE(shot);
}

TEST(Projectile, OneArrowHurtsOneOfTwoTargetsItReachesInTheSameFrame) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "..........", "##########"});
    Shooter s(scene, {20, 20}, addArrowTemplate(scene, {4, 0}));
    WormEnemy& a = addWorm(scene, {80, 16}, 3, "worm a");
    WormEnemy& b = addWorm(scene, {80, 16}, 3, "worm b");
    a.MaxRun = b.MaxRun = 0;
    track(scene, s.fire());
    // The extra frames give a late second hit time to show.
    stepFrames(scene, 30);
    // Which worm is hit is left open; only the sum is fixed, 6 less a single point of damage.
    EXPECT_EQ(healthOf(a).health + healthOf(b).health, 5);
}

TEST(SpawnerAndProjectile, MissingReferencesAreOneLineEachAndNoShot) {
    Scene scene;
    Projectile& arrow = addArrowTemplate(scene, {4, 0});
    GameObject& orphan = scene.createObject("orphan bow");
    ProjectileSpawner& spawner = orphan.addComponent<ProjectileSpawner>();
    scene.runCreation();
    EXPECT_EQ(scene.log().count("This projectileSpawner has no owner/health attached to it"), 1u);
    // Both references are missing here. Each is reported once over three calls, so one missing
    // reference does not hide the other.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spawner.InstantiateProjectile(), nullptr);
    spawner.projectile = &arrow;
    // Using the object itself as the barrel leaves the parent as the only thing missing.
    spawner.gunBarrel = &orphan;
    EXPECT_EQ(spawner.InstantiateProjectile(), nullptr) << "no parent to face by";
    EXPECT_EQ(scene.log().count("This projectileSpawner has no projectile to fire"), 1u);
    EXPECT_EQ(scene.log().count("This projectileSpawner has no gunBarrel"), 1u);
    EXPECT_EQ(scene.log().count("This projectileSpawner has no parent to take its facing from"), 1u);
    scene.step();
    EXPECT_TRUE(flying(scene).empty());

    // A shot without a body cannot move.
    arrow.gameObject().getComponent<Rigidbody>()->enabled = false;
    GameObject& o = scene.createObject("bodiless");
    Projectile& bodiless = o.addComponent<Projectile>();
    bodiless.Speed = {4, 0};
    scene.runCreation();
    // Five frames pass but the message is expected once, so it must not be logged per frame.
    stepFrames(scene, 5);
    EXPECT_EQ(bodiless.gameObject().position().x, 0.0f);
    EXPECT_EQ(scene.log().count("This Projectile has no Rigidbody2D component"), 1u);
}

} // namespace
} // namespace ledge::test
