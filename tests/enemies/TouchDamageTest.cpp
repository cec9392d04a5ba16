/*
 * Runs a player against enemies that stand still and overlap it, and checks when contact costs
 * health. The builders in kEnemies let the first two tests repeat the same steps for each kind,
 * with a fresh scene every time so that no damage or timer carries over. Each test places the
 * player and an enemy at the same feet position, steps the frames and then reads the player's
 * Health. The last test builds its objects by hand, because the shared helpers always add a
 * Health.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/EnemyKit.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

const std::vector<std::string> kFloor = {
    "..........", //
    "..P.......", //
    "##########", //
};

// A motionless enemy of each kind, its box overlapping the player's right half.
struct EnemyKind {
    const char* name;
    // Returns the common base so that the tests need not know the kind. It takes the player's
    // feet, and each builder turns that into its own anchor point.
    std::function<Actor&(Scene&, Vec2 playerFeet)> build;
};

const std::vector<EnemyKind> kEnemies = {
    {"crawler",
     [](Scene& s, Vec2 feet) -> Actor& {
         // The crawler is placed by its centre: 4 up puts the bottom of its 8 x 8 box at foot
         // height, and it spans x + 2 to x + 10.
         return addCrawler(s, {feet.x + 6, feet.y + 4});
     }},
    {"worm",
     [](Scene& s, Vec2 feet) -> Actor& {
         WormEnemy& w = addWorm(s, {feet.x + 6, feet.y});
         w.MaxRun = 0; // stands its ground
         return w;
     }},
};

// Frames an invincibility of `seconds` lasts, counted down by the frame time in 32-bit floats.
int invincibleFrames(float seconds, float dt) {
    // Subtracts step by step instead of dividing, so that rounding builds up as in a
    // frame-by-frame countdown. 0.5 s at 0.25 s gives 2 frames, and a tiny remainder above zero
    // would add one more.
    int n = 0;
    for (float t = seconds; t > 0.0f; t -= dt)
        ++n;
    return n;
}

TEST(TouchDamage, ALastingTouchHurtsThePlayerOncePerInvincibility) {
    for (const EnemyKind& kind : kEnemies) {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kFloor);
        PlayerScenario p(scene, level.feet('P'));
        kind.build(scene, level.feet('P'));
        std::vector<int> hitFrames;
        int health = p.health.maxHealth;
        for (int f = 0; f < 200; ++f) {
            p.step();
            if (p.health.health != health) hitFrames.push_back(f);
            health = p.health.health;
        }
        const int gap = invincibleFrames(p.health.invincibleTimeOnHit, scene.deltaTime());
        // Also guards the indexing below, and shows that no hit is counted after the third.
        ASSERT_EQ(hitFrames.size(), 3u) << kind.name << ": three hits take the player's three points";
        EXPECT_EQ(hitFrames[0], 0) << kind.name << ": the first touch hurts at once";
        EXPECT_EQ(hitFrames[1] - hitFrames[0], gap) << kind.name;
        EXPECT_EQ(hitFrames[2] - hitFrames[1], gap) << kind.name;
        EXPECT_TRUE(p.health.dead) << kind.name;
    }
}

TEST(TouchDamage, NoHarmFromADeadEnemyOrToARespawningPlayer) {
    for (const EnemyKind& kind : kEnemies) {
        {
            Scene scene;
            AsciiLevel level = buildAsciiLevel(scene, kFloor);
            PlayerScenario p(scene, level.feet('P'));
            Actor& enemy = kind.build(scene, level.feet('P'));
            healthOf(enemy).dead = true; // dead before its Die has run
            p.hold({}, 60);
            EXPECT_EQ(p.health.health, p.health.maxHealth) << kind.name << " dead";
        }
        {
            Scene scene;
            AsciiLevel level = buildAsciiLevel(scene, kFloor);
            PlayerScenario p(scene, level.feet('P'));
            p.step();
            p.player.Die(); // the glide back waits on the spot first, still touching
            // Built only after Die. Placed earlier, the enemy would hurt the player in the step
            // above, as the first touch hurts at once.
            kind.build(scene, level.feet('P'));
            p.hold({}, 20);
            // Proves that the player was still respawning at the end. Otherwise unchanged health
            // would say nothing about that state.
            ASSERT_EQ(p.last().state, Player::States::Respawn);
            EXPECT_EQ(p.health.health, p.health.maxHealth) << kind.name << " respawning player";
        }
    }
}

TEST(TouchDamage, MissingHealthOnEitherSideIsOneLineAndNoHit) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kFloor);
    // A player object without Health, and an enemy without Health touching a proper player.
    GameObject& bare = scene.createObject("bare player");
    bare.tag = "Player";
    // The centre at 23 with height 14 and the crawler's at 20 with height 8 both put the bottom at
    // 16. The boxes overlap by 2 in x, and the 64 keeps this pair clear of the other one.
    bare.setPosition(Vec2{level.feet('P').x + 64, 23});
    bare.addComponent<BoxCollider>().size = {8, 14};
    auto& barePlayer = bare.addComponent<Player>();
    barePlayer.solid_layer = kSolid;
    barePlayer.Facing = Facings::Right;
    WallCrawlerEnemy& nearBare = addCrawler(scene, {level.feet('P').x + 70, 20});
    PlayerScenario p(scene, level.feet('P'));
    GameObject& o = scene.createObject("crawler without health");
    o.setPosition(Vec2{level.feet('P').x + 6, 20});
    auto& box = o.addComponent<BoxCollider>();
    box.size = {8, 8};
    box.isTrigger = true;
    auto& unhurt = o.addComponent<WallCrawlerEnemy>();
    unhurt.solid_layer = kSolid;
    unhurt.Facing = Facings::Right;
    scene.runCreation();
    p.hold({}, 60);
    EXPECT_EQ(p.health.health, p.health.maxHealth);
    // Exactly one line after 60 frames of contact, so the message is not repeated every frame.
    EXPECT_EQ(scene.log().count("This enemy has no Health component"), 1u);
    EXPECT_EQ(scene.log().count("The player touching this enemy has no Health component"), 1u);
    EXPECT_FALSE(healthOf(nearBare).dead);
}

} // namespace
} // namespace ledge::test
