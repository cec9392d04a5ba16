// Scene event lists written in level data: how entries bind, and what a level does with them (fade
// the screen on death, reset falling platforms on respawn, remove a dead enemy, flash a sprite).
#include <gtest/gtest.h>

#include "LevelKit.h"
#include "combat/Health.h"
#include "enemies/WormEnemy.h"
#include "level/GameManager.h"
#include "platform/Collider.h"
#include "platform/Overlay.h"
#include "platform/Sprite.h"
#include "presentation/SpriteFlasher.h"
#include "player/Player.h"
#include "solids/FallingPlatform.h"

namespace ledge::test {
namespace {

// Builds one TMX object element. `type` may be "" to leave the attribute out but must not be null,
// because it is dereferenced. With no `size` the object becomes a point; otherwise `size` is
// pasted in as ready-made attributes. Nothing is XML-escaped, so names and values must not contain
// quotes, `<` or `&`.
std::string object(int id, const char* name, const char* type, int x, int y, const std::string& properties = {},
                   const char* size = nullptr) {
    std::string o = "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\"" +
                    (*type ? std::string(" type=\"") + type + "\"" : "") + " x=\"" + std::to_string(x) + "\" y=\"" +
                    std::to_string(y) + "\"" + (size ? std::string(" ") + size : "") + ">\n";
    if (!properties.empty()) o += "   <properties>\n" + properties + "   </properties>\n";
    if (!size) o += "   <point/>\n";
    return o + "  </object>\n";
}

// The result is meant for the `properties` argument of `object` or the map properties of `level`,
// and calls are joined with `+`. Leaving `type` null omits the attribute, which TMX reads as a
// string property.
std::string prop(const char* name, const std::string& value, const char* type = nullptr) {
    std::string p = std::string("    <property name=\"") + name + "\"";
    if (type) p += std::string(" type=\"") + type + "\"";
    return p + " value=\"" + value + "\"/>\n";
}

content::Level level(const std::string& objects, const std::string& mapProperties = {}) {
    return loadInline(tmxMap(20, 6, floorLayer(20, 6) + objectLayer(objects), mapProperties));
}

// Steps the scene directly, without a Session or input script, so nothing here presses a button.
void run(content::Level& l, int frames) {
    for (int i = 0; i < frames; ++i) l.scene->step();
}

TEST(EventLists, EntriesBindTargetsComponentsOperationsAndArguments) {
    struct Case {
        std::string text;
        const char* target;    // object name, "" for self
        const char* component; // as bound
        const char* operation;
        // Compared with the integer side of the bound argument: an entry without parentheses
        // expects 0, and 1.5 expects 1 because the fraction is dropped.
        int arg;
    } cases[] = {
        {"self:Health.TakeHeal(2)", "", "Health", "TakeHeal", 2},
        {"Die", "", "WormEnemy", "Die", 0},                       // no target, no component
        {"#2:ScreenFader.FadeIn", "fader", "ScreenFader", "FadeIn", 0},
        {"fader : FadeOut", "fader", "ScreenFader", "FadeOut", 0}, // spaces; component found by operation
        {"self/Sprite:SpriteFlasher.FlashMe", "Sprite", "SpriteFlasher", "FlashMe", 0},
        {"plank:FallingPlatform.Start Falling", "plank", "FallingPlatform", "Start Falling", 0},
        {"hero/Sprite:HitBoxManager.setHitBox(clear)", "Sprite", "HitBoxManager", "setHitBox", 1},
        {"self:GameObject.DestroyAfter(1.5)", "", "ObjectCommands", "DestroyAfter", 1},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh level holding all four objects, so names, child paths and ids
        // can resolve. The ids matter: `#2` must be the fader. The text sits on the worm, so
        // "self" means "w" even though the list is a field of its Health.
        const std::string objects = object(1, "w", "WormEnemy", 40, 80, prop("OnDeathEvent", c.text)) +
                                    object(2, "fader", "ScreenFader", 0, 0) +
                                    object(3, "plank", "FallingPlatform", 100, 64, {}, "width=\"32\" height=\"8\"") +
                                    object(4, "hero", "Player", 200, 80);
        content::Level l = level(objects);
        GameObject& worm = named(l, "w");
        const EventList& list = worm.getComponent<Health>()->OnDeathEvent;
        // These two checks abort the test, since indexing an empty list or following an unbound
        // target would crash before the case text was printed.
        ASSERT_EQ(list.entries.size(), 1u) << c.text;
        const EventList::Entry& e = list.entries[0];
        ASSERT_TRUE(e.target) << c.text;
        EXPECT_EQ(e.target->name, *c.target ? c.target : "w") << c.text;
        EXPECT_EQ(e.component, c.component) << c.text;
        EXPECT_EQ(e.operation, c.operation) << c.text;
        EXPECT_EQ(e.arg.i, c.arg) << c.text;
    }
}

TEST(EventLists, DeathFadesTheScreenAndRespawnResetsFallingPlatforms) {
    // The manager is placed by name so that its own respawn list can target it; the semicolon
    // splits that list into two entries.
    const std::string objects =
        object(1, "hero", "Player", 40, 80) + object(2, "fader", "ScreenFader", 0, 0) +
        object(3, "plank", "FallingPlatform", 100, 64, {}, "width=\"32\" height=\"8\"") +
        object(4, "manager", "GameManager", 0, 0,
               prop("OnPlayerDeadEvents", "fader:ScreenFader.FadeIn") +
                   prop("OnPlayerRespawnEvents", "fader:ScreenFader.FadeOut; manager:GameManager.ResetFallingPlatforms"));
    content::Level l = level(objects);
    run(l, 5);
    GameObject& plank = named(l, "plank");
    // Starts the fall by the operation name a list entry would use, space included, so nobody has
    // to stand on the plank.
    plank.getComponent<FallingPlatform>()->call("Start Falling", {});
    run(l, 90); // past the fall
    // Without this check the later one for an enabled collider would also pass if the plank had
    // never fallen.
    EXPECT_FALSE(plank.getComponent<BoxCollider>()->enabled);

    Player& hero = *named(l, "hero").getComponent<Player>();
    hero.Die();
    run(l, 20);
    const OverlayImage& fade = *named(l, "fader").getComponent<OverlayImage>();
    EXPECT_GT(fade.color.a, 0.0f); // fading to black
    // The cap of 300 frames turns a respawn that never ends into a failed check instead of a hang.
    for (int i = 0; i < 300 && hero.isIn(Player::States::Respawn); ++i) l.scene->step();
    EXPECT_TRUE(l.scene->log().contains("Player Respawn"));
    EXPECT_TRUE(plank.getComponent<BoxCollider>()->enabled); // reset by the respawn list
    run(l, 60);
    EXPECT_EQ(fade.color.a, 0.0f); // faded back
}

TEST(EventLists, DeadEnemyIsRemovedAndItsSpriteFlashes) {
    // The prefab's own lists: a hit flashes the sprite, death stops the worm and removes it.
    content::Level l = level(object(1, "w", "WormEnemy", 40, 80, prop("maxHealth", "2", "int")));
    run(l, 2);
    GameObject& worm = named(l, "w");
    Health& health = *worm.getComponent<Health>();
    const SpriteRenderer& sprite = *worm.findChild("Sprite")->getComponent<SpriteRenderer>();
    // Lists reach disabled components too; only the frame phases skip them.
    worm.findChild("Sprite")->getComponent<SpriteFlasher>()->enabled = false;
    health.TakeDamage(1);
    run(l, 1);
    EXPECT_EQ(sprite.flashAmount, 0.5f);
    run(l, 40);
    EXPECT_EQ(sprite.flashAmount, 0.0f);
    health.TakeDamage(1);
    run(l, 70); // DieEventsAfterTime
    // Death and removal are separate steps: after 70 frames the worm is dying but still exists, so
    // it can be read here.
    EXPECT_TRUE(worm.getComponent<WormEnemy>()->isIn(WormEnemy::States::Death));
    // The id is taken while the worm exists, because the reference must not be used after removal.
    const ObjectId id = worm.id();
    run(l, 70);
    EXPECT_FALSE(l.scene->isAlive(id));
}

TEST(EventLists, MapPropertiesFillTheDefaultManager) {
    // No GameManager is placed, so the list can only arrive through the map's properties.
    content::Level l = level(object(1, "hero", "Player", 40, 80) + object(2, "fader", "ScreenFader", 0, 0),
                             prop("OnPlayerDeadEvents", "fader:ScreenFader.FadeIn") + prop("m_DampTime", "0", "float"));
    const GameManager* gm = GameManager::instance(*l.scene);
    ASSERT_NE(gm, nullptr); // created by creation, as a default
    ASSERT_EQ(gm->OnPlayerDeadEvents.entries.size(), 1u);
    // Comparing addresses shows that the entry found this scene's fader, not merely an object of
    // the same name.
    EXPECT_EQ(gm->OnPlayerDeadEvents.entries[0].target.get(), &named(l, "fader"));
}

} // namespace
} // namespace ledge::test
