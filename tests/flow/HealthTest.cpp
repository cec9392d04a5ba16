/*
 * Puts a Health component through hits, heals, invincibility and delayed death, and checks its
 * fields, the events it sends and the camera shake it asks for. A Target builds the scene, hooks a
 * recorder to the three event lists and runs one step, so that a test begins with an active
 * component at full health. Hits and heals are called directly between frames and take effect at
 * once. The scene is stepped further only where a countdown has to run, as for invincibility and
 * the death event.
 */
#include <gtest/gtest.h>

#include <climits>

#include "FlowWorld.h"
#include "combat/Health.h"

namespace ledge::test {
namespace {

// A damageable object whose three event lists report to a recorder, and a camera to watch shakes.
struct Target {
    Scene scene;
    PixelCameraController* camera = nullptr;
    Recorder* events = nullptr;
    Health* health = nullptr;

    explicit Target(int maxHealth = 3) {
        camera = &addCamera(scene);
        events = &addRecorder(scene);
        GameObject& o = scene.createObject("target");
        health = &o.addComponent<Health>();
        // Has to be set ahead of the step below, because activation copies it into health just
        // once.
        health->maxHealth = maxHealth;
        health->OnTakeDamageEvent.add(events->gameObject(), "Recorder", "Damaged");
        health->OnTakeHealEvent.add(events->gameObject(), "Recorder", "Healed");
        health->OnDeathEvent.add(events->gameObject(), "Recorder", "Died");
        scene.runCreation();
        scene.step(); // activation: health = maxHealth
        // Drops whatever shake was pending, so the first takeShake() reports only what the test
        // itself caused.
        camera->StopShake();
    }
    // The length of the shake requested since the last call, 0 for none.
    float takeShake() {
        const float t = camera->shakeTimeLeft();
        camera->StopShake();
        return t;
    }
};

TEST(Health, ActivationFillsHealthFromMaxHealth) {
    Target t(4);
    EXPECT_EQ(t.health->health, 4);
    Target none(0);
    EXPECT_EQ(none.health->health, 0);
}

TEST(Health, AcceptedHits) {
    struct Case {
        const char* what;
        int maxHealth;
        int amount;
        bool invincibleOnHit;
        int healthAfter;
        bool dead;
        bool invincible;
        float shake;
    };
    // The new health is the old one minus the amount, held within 0 and INT_MAX: 3 - 5 is stored
    // as 0, 3 - (-2) gives 5 even though the maximum is 3, and 3 - INT_MIN would overflow, so it
    // stops at INT_MAX.
    const Case cases[] = {
        {"plain hit", 3, 1, false, 2, false, false, 0.15f},
        {"hit of 0 still counts", 3, 0, true, 3, false, true, 0.15f},
        {"negative hit raises health with no ceiling", 3, -2, false, 5, false, false, 0.15f},
        {"lethal hit: no invincibility, the death shake", 3, 5, true, 0, true, false, 0.25f},
        {"no max health: the first hit of any amount kills", 0, 0, false, 0, true, false, 0.25f},
        {"the largest negative hit saturates instead of wrapping", 3, INT_MIN, false, INT_MAX, false, false, 0.15f},
    };
    for (const Case& c : cases) {
        // A new target for each row keeps the event count of 1 and the shake tied to this one hit.
        Target t(c.maxHealth);
        t.health->becomeInvincibleOnHit = c.invincibleOnHit;
        EXPECT_TRUE(t.health->TakeDamage(c.amount)) << c.what;
        EXPECT_EQ(t.health->health, c.healthAfter) << c.what;
        EXPECT_EQ(t.health->dead, c.dead) << c.what;
        EXPECT_EQ(t.health->invincible, c.invincible) << c.what;
        EXPECT_FLOAT_EQ(t.takeShake(), c.shake) << c.what;
        EXPECT_EQ(t.events->count("Damaged"), 1u) << c.what;
    }
}

TEST(Health, RefusedHitsChangeNothing) {
    // Sets one flag per pass, so each is shown to refuse the hit without the other.
    for (bool dead : {true, false}) {
        Target t;
        if (dead)
            t.health->dead = true;
        else
            t.health->invincible = true;
        EXPECT_FALSE(t.health->TakeDamage(1));
        EXPECT_EQ(t.health->health, 3);
        EXPECT_TRUE(t.events->calls.empty());
        EXPECT_EQ(t.takeShake(), 0.0f);
    }
}

TEST(Health, ADamageListenerThatHealsPreventsTheDeath) {
    Target t;
    // The listener runs inside TakeDamage, after the subtraction and before the check for death: 3
    // - 3 = 0, the heal makes it 2, and the check then sees 2. The heal is accepted only because
    // dead is not yet set at that moment.
    t.health->OnTakeDamageEvent.add(t.health->gameObject(), "Health", "TakeHeal", EventArg::ofInt(2));
    EXPECT_TRUE(t.health->TakeDamage(3));
    EXPECT_EQ(t.health->health, 2);
    EXPECT_FALSE(t.health->dead);
}

TEST(Health, Heals) {
    struct Case {
        const char* what;
        int healthBefore;
        bool dead;
        int amount;
        bool accepted;
        int healthAfter;
    };
    // A heal adds up to maxHealth and no further, 1 + 10 giving 3, but it does not pull a higher
    // value down: 5 stays 5. A refused heal sends no event and shakes nothing.
    const Case cases[] = {
        {"below max", 1, false, 1, true, 2},
        {"capped at max", 1, false, 10, true, 3},
        {"at full health", 3, false, 1, false, 3},
        {"above max after a negative hit: unchanged", 5, false, 1, false, 5},
        {"dead, even below max", 1, true, 1, false, 1},
        {"the largest heal fills to max instead of wrapping", 1, false, INT_MAX, true, 3},
    };
    for (const Case& c : cases) {
        Target t;
        // Written straight into the fields, since reaching these states through hits would add
        // shakes of their own.
        t.health->health = c.healthBefore;
        t.health->dead = c.dead;
        EXPECT_EQ(t.health->TakeHeal(c.amount), c.accepted) << c.what;
        EXPECT_EQ(t.health->health, c.healthAfter) << c.what;
        EXPECT_EQ(t.events->count("Healed"), c.accepted ? 1u : 0u) << c.what;
        EXPECT_FLOAT_EQ(t.takeShake(), c.accepted ? 0.1f : 0.0f) << c.what;
    }
}

TEST(Health, InvincibilityAfterAHitRunsOutButOneSetByTheLevelStays) {
    Target t;
    t.health->becomeInvincibleOnHit = true;
    ASSERT_TRUE(t.health->TakeDamage(1));
    stepFrames(t.scene, 29);
    EXPECT_TRUE(t.health->invincible);
    // The refused hit must not restart the countdown: the very next step still ends it.
    EXPECT_FALSE(t.health->TakeDamage(1)) << "refused while it lasts";
    t.scene.step(); // 0.5 s counted down by 1/60 lasts 30 frame steps
    EXPECT_FALSE(t.health->invincible);
    EXPECT_TRUE(t.health->TakeDamage(1));

    Target level;
    // Only an accepted hit starts the countdown. A flag set from outside has none, so it outlasts
    // 120 frames, four times the 0.5 s.
    level.health->invincible = true;
    stepFrames(level.scene, 120);
    EXPECT_TRUE(level.health->invincible);
}

TEST(Health, TheDeathEventComesOneDelayLater) {
    Target t;
    const std::uint64_t deathFrame = t.scene.frame();
    t.health->TakeDamage(3); // between frames: the delay counts from the coming frame
    // The event comes in the 61st step, yet its frame number is only 60 higher, because the first
    // step still runs under the number read before it.
    stepFrames(t.scene, 60);
    EXPECT_EQ(t.events->count("Died"), 0u);
    t.scene.step();
    ASSERT_EQ(t.events->count("Died"), 1u);
    EXPECT_EQ(t.events->calls.back().frame - deathFrame, 60u);
    stepFrames(t.scene, 120);
    EXPECT_EQ(t.events->count("Died"), 1u);
}

TEST(Health, ARevivalBeforeTheDelayEndsCancelsTheDeathEvent) {
    Target t;
    t.health->TakeDamage(3);
    stepFrames(t.scene, 30);
    t.health->dead = false; // as the player's respawn does
    // 30 + 60 = 90 steps go well past the 61st, where the event would otherwise have come.
    stepFrames(t.scene, 60);
    EXPECT_EQ(t.events->count("Died"), 0u);
}

TEST(Health, EachDieStartsItsOwnDeathSequence) {
    Target t;
    t.health->Die();
    t.scene.step();
    // The two sequences end in steps 61 and 62. The 1 + 70 = 71 steps played cover both.
    t.health->Die();
    stepFrames(t.scene, 70);
    EXPECT_EQ(t.events->count("Died"), 2u);
}

TEST(Health, TheDeathSequenceEndsWithItsObject) {
    Target t;
    t.health->Die();
    // One step gets the sequence going, so the object is destroyed in the middle of its delay.
    t.scene.step();
    t.health->gameObject().destroy();
    stepFrames(t.scene, 70);
    EXPECT_EQ(t.events->count("Died"), 0u);
}

TEST(Health, WithoutACameraNothingShakesAndTheRestRuns) {
    Scene scene;
    GameObject& o = scene.createObject("target");
    Health& h = o.addComponent<Health>();
    h.maxHealth = 2;
    scene.runCreation();
    scene.step();
    EXPECT_TRUE(h.TakeDamage(1));
    EXPECT_TRUE(h.TakeHeal(1));
    // The hit and the heal before cancel out, 2 - 1 + 1 = 2, so this hit takes exactly what is
    // left.
    EXPECT_TRUE(h.TakeDamage(2));
    EXPECT_TRUE(h.dead);
    h.SetUIHealthBar(); // no heart display either
}

} // namespace
} // namespace ledge::test
