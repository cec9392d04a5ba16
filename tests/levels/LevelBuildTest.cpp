// One map with one of each construct, saved by Tiled 1.8 as TMX and exported by it as TMJ, must
// build the same scene: positions flipped to y up, fields overridden, references resolved, event
// lists bound, colliders on the right layers.
#include <gtest/gtest.h>

#include <functional>

#include "LevelKit.h"
#include "combat/Health.h"
#include "content/Level.h"
#include "content/Prefab.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "kinematics/PushBlock.h"
#include "level/Checkpoint.h"
#include "level/CollisionLayers.h"
#include "level/GameManager.h"
#include "level/Refill.h"
#include "level/Spike.h"
#include "platform/Collider.h"
#include "player/Player.h"
#include "presentation/Particle.h"
#include "presentation/PixelCameraController.h"
#include "presentation/UIHealthBar.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingPlatform.h"

namespace ledge::test {
namespace {

class Constructs : public ::testing::TestWithParam<const char*> {
protected:
    content::Level level = content::loadLevelFile(levelsTestData() / GetParam());
};

TEST_P(Constructs, PlayerStandsOnItsFeetWithItsTuning) {
    GameObject& hero = named(level, "hero");
    EXPECT_EQ(hero.tag, "Player");
    EXPECT_EQ(level.player.get(), &hero);
    // Rectangle x 32..48, bottom at Tiled y 144 in a 160-pixel map: feet at (40, 16).
    EXPECT_EQ(hero.position().xy(), Vec2(40.0f, 16.0f + content::kPlayerFeetToCenter));
    Player& p = *hero.getComponent<Player>();
    EXPECT_EQ(p.MaxRun, 100.0f);      // overridden
    EXPECT_EQ(p.JumpSpeed, 135.0f);   // the component's default
    EXPECT_EQ(p.Facing, Facings::Right);
    EXPECT_TRUE(p.canPushBlock);
    EXPECT_EQ(p.solid_layer, layerBit(Layer::Solid) | layerBit(Layer::MovingSolid));
    ASSERT_TRUE(p.DustParticle);
    EXPECT_EQ(p.DustParticle->name, "puff");
    EXPECT_TRUE(p.DustParticle->isTemplate); // from its layer's isTemplate
    EXPECT_EQ(p.DustParticle->getComponent<Particle>()->Life, 0.5f);
    ASSERT_TRUE(p.DashDustParticle); // the built-in one
    EXPECT_TRUE(p.DashDustParticle->isTemplate);
    const Health& h = *hero.getComponent<Health>();
    EXPECT_EQ(h.maxHealth, 3);
    EXPECT_TRUE(h.becomeInvincibleOnHit);
    ASSERT_EQ(h.OnDeathEvent.entries.size(), 1u);
    EXPECT_EQ(h.OnDeathEvent.entries[0].operation, "Die");
    EXPECT_EQ(h.OnDeathEvent.entries[0].component, "Player");
    // The feet of the box are the drawn feet.
    ColliderBox box;
    ASSERT_TRUE(p.colliderBox(box));
    EXPECT_EQ(box.bottom(), 16.0f);
    EXPECT_EQ(box.extents, Vec2(4.0f, 7.0f));
}

TEST_P(Constructs, WormFieldsAndEventList) {
    GameObject& worm = named(level, "wormy");
    // A point is the feet of the default 10 x 6 box.
    EXPECT_EQ(worm.position().xy(), Vec2(100.0f, 19.0f));
    const WormEnemy& w = *worm.getComponent<WormEnemy>();
    EXPECT_EQ(w.MaxRun, 42.0f);
    EXPECT_EQ(w.Facing, Facings::Left);
    const EventList& death = worm.getComponent<Health>()->OnDeathEvent;
    ASSERT_EQ(death.entries.size(), 2u);
    EXPECT_EQ(death.entries[0].target.get(), &worm);
    EXPECT_EQ(death.entries[0].component, "WormEnemy");
    EXPECT_EQ(death.entries[1].target.get(), &named(level, "fader"));
    EXPECT_EQ(death.entries[1].operation, "FadeIn");
}

TEST_P(Constructs, ReferencesResolve) {
    GameObject& spot = named(level, "spot");
    EXPECT_EQ(spot.position().xy(), Vec2(260.0f, 60.0f));
    EXPECT_EQ(named(level, "flag").getComponent<Checkpoint>()->SpawnPoint.get(), &spot);
    const auto* cam = level.scene->findFirst<PixelCameraController>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->m_Target.get(), &spot);
    EXPECT_EQ(cam->m_DampTime, 0.25f);
    const GameManager& gm = *named(level, "manager").getComponent<GameManager>();
    EXPECT_EQ(gm.TileSize, Vec2(16.0f, 16.0f));
    ASSERT_EQ(gm.OnPlayerDeadEvents.entries.size(), 1u);
    EXPECT_EQ(gm.OnPlayerDeadEvents.entries[0].target.get(), &named(level, "fader"));
    // No spawn point in the map: the player's start.
    ASSERT_TRUE(gm.LevelSpawnPoint);
    EXPECT_EQ(gm.LevelSpawnPoint->position(), named(level, "hero").position());
}

TEST_P(Constructs, SolidsAndSpike) {
    GameObject& lift = named(level, "lift");
    EXPECT_EQ(lift.layer, Layer::OneWay);
    EXPECT_EQ(lift.position().xy(), Vec2(80.0f, 92.0f));
    const MovingPlatform& mp = *lift.getComponent<MovingPlatform>();
    EXPECT_EQ(mp.Speed, Vec2(20.0f, 0.0f));
    EXPECT_EQ(mp.bumper_layer, layerBit(Layer::Bumper));
    EXPECT_EQ(mp.entities_layer, 1u);
    EXPECT_EQ(lift.getComponent<BoxCollider>()->size, Vec2(32.0f, 8.0f));
    EXPECT_EQ(named(level, "crumble").getComponent<FallingPlatform>()->timeBeforeFalling, 0.25f);

    GameObject& spikes = named(level, "spikes");
    EXPECT_EQ(spikes.position().xy(), Vec2(204.0f, 24.0f));
    EXPECT_EQ(spikes.getComponent<Spike>()->direction, Spike::Directions::Left);
    // Upright 16 x 8; the set-up's quarter turn makes it the drawn 8 x 16.
    EXPECT_EQ(spikes.getComponent<BoxCollider>()->size, Vec2(16.0f, 8.0f));
    for (int i = 0; i < 10; ++i) level.scene->step();
    const ColliderBox b = spikes.getComponent<BoxCollider>()->bounds();
    EXPECT_EQ(b.extents, Vec2(4.0f, 8.0f));
}

TEST_P(Constructs, TileLayersBecomeCollidersOnTheirLayers) {
    ASSERT_EQ(level.tileLayers.size(), 2u);
    const content::TileLayerView& ground = level.tileLayers[0];
    EXPECT_EQ(ground.width, 20);
    EXPECT_EQ(ground.origin, Vec2(0.0f, 0.0f));
    EXPECT_EQ(ground.cells[0].tile, 1u); // row 0 is the bottom row
    EXPECT_TRUE(ground.cells[static_cast<std::size_t>(9 * 20)].empty());

    std::vector<TilemapCollider*> maps;
    level.scene->findAll(maps);
    ASSERT_EQ(maps.size(), 3u);
    const TilemapCollider& solid = *maps[0];
    EXPECT_EQ(solid.gameObject().layer, Layer::Solid);
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(solid.cell(x, 0)) << x;
    EXPECT_TRUE(solid.cell(0, 1));
    EXPECT_TRUE(solid.cell(0, 2));
    EXPECT_FALSE(solid.cell(1, 1));
    // The bumper tiles of the same layer make a collider of their own, on their tile's layer.
    const TilemapCollider& bumpers = *maps[1];
    EXPECT_EQ(bumpers.gameObject().layer, Layer::Bumper);
    EXPECT_TRUE(bumpers.cell(1, 5));
    EXPECT_TRUE(bumpers.cell(12, 5));
    const TilemapCollider& hazard = *maps[2];
    EXPECT_EQ(hazard.gameObject().layer, 14); // the map's own name "Hazard"
    EXPECT_TRUE(hazard.cell(10, 2));
    EXPECT_TRUE(hazard.cell(11, 2));
    EXPECT_FALSE(hazard.cell(10, 0));
}

TEST_P(Constructs, DefaultsFillTheGaps) {
    const auto* bar = level.scene->findFirst<UIHealthBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->hearts.size(), 3u);
    EXPECT_TRUE(level.warnings.empty()) << level.warnings.front();
    // The scene runs.
    for (int i = 0; i < 120; ++i) level.scene->step();
    for (const Log::Line& line : level.scene->log().lines()) EXPECT_FALSE(isMissingReferenceLine(line.text)) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Formats, Constructs, ::testing::Values("constructs.tmx", "constructs.tmj"));

// An actor's probes may be built from another object's box; without the property, its own. The
// player's two boxes are references the level may set the same way.
TEST(ActorFields, MyColliderNamesTheBoxTheProbesUse) {
    const std::string objects =
        "  <object id=\"1\" name=\"frame\" type=\"Solid\" x=\"80\" y=\"40\" width=\"32\" height=\"16\"/>\n"
        "  <object id=\"2\" name=\"crate\" type=\"PushBlock\" x=\"32\" y=\"64\" width=\"16\" height=\"16\">\n"
        "   <properties>\n    <property name=\"myCollider\" type=\"object\" value=\"1\"/>\n   </properties>\n"
        "  </object>\n"
        "  <object id=\"3\" name=\"plain\" type=\"PushBlock\" x=\"48\" y=\"64\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"4\" name=\"hero\" type=\"Player\" x=\"16\" y=\"80\">\n"
        "   <properties>\n    <property name=\"myDuckingCollider\" type=\"object\" value=\"1\"/>\n   </properties>\n"
        "   <point/>\n  </object>\n";
    content::Level l = loadInline(tmxMap(10, 6, floorLayer(10, 6) + objectLayer(objects)));
    l.scene->step();
    const GameObject& frame = named(l, "frame");
    EXPECT_EQ(named(l, "crate").getComponent<PushBlock>()->myCollider.get(), frame.getComponent<BoxCollider>());
    const GameObject& plain = named(l, "plain");
    EXPECT_EQ(plain.getComponent<PushBlock>()->myCollider.get(), plain.getComponent<BoxCollider>());
    EXPECT_EQ(named(l, "hero").getComponent<Player>()->myDuckingCollider.get(), frame.getComponent<BoxCollider>());
}

// The references a component finds by itself at creation may be given by the level instead:
// each row points one at the checkpoint "donor" (a box, and a sprite child with an animator).
TEST(ComponentFields, FoundReferencesMayComeFromTheLevel) {
    struct Row {
        const char* type;
        const char* field;
        std::function<const Component*(const GameObject&)> read;
    };
    const Row rows[] = {
        {"FallingPlatform", "myCollider", [](const GameObject& o) { return o.getComponent<FallingPlatform>()->myCollider.get(); }},
        {"FallingPlatform", "myAnimator", [](const GameObject& o) { return o.getComponent<FallingPlatform>()->myAnimator.get(); }},
        {"Checkpoint", "myAnimator", [](const GameObject& o) { return o.getComponent<Checkpoint>()->myAnimator.get(); }},
        {"Spike", "Sprite", [](const GameObject& o) { return o.getComponent<Spike>()->Sprite.get(); }},
        {"Refill", "Sprite", [](const GameObject& o) { return o.getComponent<Refill>()->Sprite.get(); }},
        {"WormEnemy", "animator", [](const GameObject& o) { return o.getComponent<WormEnemy>()->animator.get(); }},
        {"WallCrawlerEnemy", "animator", [](const GameObject& o) { return o.getComponent<WallCrawlerEnemy>()->animator.get(); }},
        {"MovingPlatform", "myCollider", [](const GameObject& o) { return o.getComponent<MovingPlatform>()->myCollider.get(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.type) + "." + r.field);
        const std::string objects =
            "  <object id=\"1\" name=\"donor\" type=\"Checkpoint\" x=\"16\" y=\"64\" width=\"16\" height=\"32\"/>\n"
            "  <object id=\"2\" name=\"taker\" type=\"" + std::string(r.type) + "\" x=\"96\" y=\"48\" width=\"32\" height=\"16\">\n"
            "   <properties>\n    <property name=\"" + r.field + "\" type=\"object\" value=\"1\"/>\n   </properties>\n"
            "  </object>\n";
        content::Level l = loadInline(tmxMap(10, 6, floorLayer(10, 6) + objectLayer(objects)));
        l.scene->step();
        const Component* found = r.read(named(l, "taker"));
        ASSERT_NE(found, nullptr);
        const GameObject* owner = &found->gameObject();
        while (owner && owner->name != "donor") owner = owner->parent();
        EXPECT_NE(owner, nullptr) << "found on '" << found->gameObject().name << "', not in the donor";
    }
}

} // namespace
} // namespace ledge::test
