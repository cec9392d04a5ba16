// Animation data: the built-in clips cover every state the game plays, a map's JSON file replaces
// clips one by one, and in a built level the attack clips drive the hit box, the bow and the end of
// the attack through the sprite object's components.
#include <gtest/gtest.h>

#include "LevelKit.h"
#include "combat/Health.h"
#include "combat/Projectile.h"
#include "content/AnimationData.h"
#include "player/Player.h"

namespace ledge::test {
namespace {

TEST(AnimationData, BuiltinClipsCoverEveryStateTheGamePlays) {
    const content::AnimationLibrary lib = content::builtinAnimations();
    const std::pair<const char*, std::vector<const char*>> played[] = {
        {"player", {"Idle", "Run", "Push", "Jump", "Fall", "WallSlide", "Dash", "Ducking", "LadderClimb", "LedgeHang",
                    "LedgeClimb", "Attack", "Shoot"}},
        {"spring", {"Idle", "Spring-Bounce"}},
        {"checkpoint", {"Enabled", "Disabled"}},
        {"falling_platform", {"Idle", "Fall"}},
        {"crawler", {"Normal", "Death"}},
        {"worm", {"Idle", "Run", "Death"}},
    };
    for (const auto& [animator, states] : played)
        for (const char* state : states) EXPECT_NE(lib.find(animator)->find(state), nullptr) << animator << " " << state;
    EXPECT_TRUE(content::checkAnimations(lib).empty());
    const AnimationClip& attack = *lib.find("player")->find("Attack");
    // This must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(attack.events.empty());
    EXPECT_EQ(attack.events.back().operation, "PlayerBackToNormalState");
    // The times are compared exactly: the event has to sit on the clip's very end, not merely near
    // it.
    EXPECT_EQ(attack.events.back().time, attack.length());
}

TEST(AnimationData, FileReplacesNamedClipsOnly) {
    content::AnimationLibrary lib = content::builtinAnimations();
    // The file mixes the cases on purpose: Idle gives one duration per frame, Shoot a single one
    // for all its frames, worm only an image and no clips, and boulder is an animator the test
    // adds under a new name.
    content::loadAnimations(lib, R"({"animators": {
        "player": {"clips": {
            "Idle": {"frames": [3, 4], "durations": [0.2, 0.3]},
            "Shoot": {"frames": [20, 21], "duration": 0.1, "loop": false,
                      "events": [{"time": "end", "call": "PlayerBackToNormalState"},
                                 {"time": 0.1, "call": "InstantiateProjectile"}]}}},
        "worm": {"image": "worm_red"},
        "boulder": {"clips": {"Roll": {"frames": [0, 1]}}}}})",
                            "anim.json");
    const AnimationClip& idle = *lib.find("player")->find("Idle");
    EXPECT_EQ(idle.frames, (std::vector<int>{3, 4}));
    EXPECT_EQ(idle.frameDurations, (std::vector<float>{0.2f, 0.3f}));
    // Idle's entry says nothing about looping and the clip still loops; Shoot has to write false
    // to get a single run.
    EXPECT_TRUE(idle.loop);
    EXPECT_NE(lib.find("player")->find("Run"), nullptr); // untouched
    const AnimationClip& shoot = *lib.find("player")->find("Shoot");
    ASSERT_EQ(shoot.events.size(), 2u);
    // Two frames of 0.1 put "end" at 0.2, so the event at 0.1 comes first although the file lists
    // it second.
    EXPECT_EQ(shoot.events[0].operation, "InstantiateProjectile"); // sorted by time
    // An image given on the animator reaches a clip that the file never mentions.
    EXPECT_EQ(lib.find("worm")->find("Run")->image, "worm_red");
    EXPECT_NE(lib.find("boulder")->find("Roll"), nullptr);
}

// Builds the hero as a point object, leaving out the properties element when there are none. Its y
// of 80 is 5 * 16, the top edge of the last row in the six-row maps below.
std::string player(const std::string& properties = {}) {
    return "  <object id=\"1\" name=\"hero\" type=\"Player\" x=\"40\" y=\"80\">\n" +
           (properties.empty() ? std::string() : "   <properties>\n" + properties + "   </properties>\n") +
           "   <point/>\n  </object>\n";
}

TEST(AnimationData, AttackClipSwingsTheHitBoxAndEndsTheAttack) {
    // The worm is placed 12 pixels to the hero's right. Its health of 5 lets the check at the end
    // tell one hit (4 left) from several.
    const std::string worm = "  <object id=\"2\" name=\"w\" type=\"WormEnemy\" x=\"52\" y=\"80\">\n   <properties>\n"
                             "    <property name=\"MaxRun\" type=\"float\" value=\"0\"/>\n"
                             "    <property name=\"maxHealth\" type=\"int\" value=\"5\"/>\n"
                             "   </properties>\n   <point/>\n  </object>\n";
    content::Level l = loadInline(tmxMap(10, 6, floorLayer(10, 6) + objectLayer(player() + worm)));
    Player& hero = *l.player->getComponent<Player>();
    for (int i = 0; i < 20; ++i) l.scene->step();
    // The input is up for a single step, so it cannot ask for another attack once the first has
    // ended.
    hero.Roar = true;
    l.scene->step();
    hero.Roar = false;
    EXPECT_TRUE(hero.isIn(Player::States::Attack));
    // The limit of 30 steps makes an attack that never ends fail the next check instead of looping
    // for ever.
    for (int i = 0; i < 30 && hero.isIn(Player::States::Attack); ++i) l.scene->step();
    EXPECT_TRUE(hero.isIn(Player::States::Normal)); // the clip's last event
    EXPECT_EQ(named(l, "w").getComponent<Health>()->health, 4); // one hit of the swing
}

TEST(AnimationData, ShootClipFiresAnArrow) {
    content::Level l = loadInline(tmxMap(10, 6, floorLayer(10, 6) + objectLayer(player())));
    Player& hero = *l.player->getComponent<Player>();
    for (int i = 0; i < 20; ++i) l.scene->step();
    hero.Shoot = true;
    l.scene->step();
    hero.Shoot = false;
    // The full 30 steps run whatever the state, leaving time for both the arrow's release and the
    // return to Normal checked below.
    for (int i = 0; i < 30; ++i) l.scene->step();
    std::vector<Projectile*> shots;
    l.scene->findAll(shots);
    // A wrong count has to end the test here, since shots[0] is read next.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GT(shots[0]->position().x, 40.0f); // flying the way the player faces
    EXPECT_TRUE(hero.isIn(Player::States::Normal));
}

} // namespace
} // namespace ledge::test
