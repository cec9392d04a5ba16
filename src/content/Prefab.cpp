// The table of prefabs: the Tiled class that selects each, what its position means, its function
// and the defaults it adds to its components' own (in the registry's text form).
#include "content/Prefab.h"

#include "content/PrefabBuilders.h"

namespace ledge::content {

namespace {

// Flashes the sprite when damage is taken; the path goes through the "Sprite" child because the
// flasher sits there and not on the root. The player and both enemies use it.
const char* kFlash = "self/Sprite:SpriteFlasher.FlashMe";

// The values of an entry go by position, in the order of PrefabDef's members: name, description,
// placement, build, finish, defaults, alwaysTemplate. A kind without a finishing step must still
// pass nullptr there, or its defaults would land in the wrong member; the last flag may be left
// out and is then false.
std::vector<PrefabDef> buildTable() {
    const std::string box = "a rectangle is the box; a point is the bottom centre of the default box; "
                            "collider.size and collider.offset set another box about the same centre";
    std::vector<PrefabDef> t;
    // The map may change collider.size after buildPlayer has run, and the height of the position
    // above the feet follows from that box: 14 * 0.5 + 2 = 9 units with the default one. Hence the
    // finishing step. OnTakeDamageEvent holds two calls parted by "; ", and its first half is made
    // a std::string because two plain character pointers cannot be added.
    t.push_back({"Player", "the player character",
                 "bottom centre of the drawn shape (or the point) is where its feet stand, on the bottom of its box "
                 "(collider.size, 8 x 14 unless the map sets another; the drawn size is not used)",
                 buildPlayer, finishPlayer,
                 {{"solid_layer", "Solid,MovingSolid"},
                  {"oneway_layer", "OneWay"},
                  {"ladder_layer", "Ladder"},
                  {"canPushBlock", "true"},
                  {"Facing", "Right"},
                  {"RespawnTime", "0.5"},
                  {"maxHealth", "3"},
                  {"becomeInvincibleOnHit", "true"},
                  {"DieEventsAfterTime", "0"},
                  {"OnDeathEvent", "self:Player.Die"},
                  {"OnTakeDamageEvent", std::string("self:Health.SetUIHealthBar; ") + kFlash},
                  {"OnTakeHealEvent", "self:Health.SetUIHealthBar"}}});
    // A drawn 12 x 20 rectangle gives a 12 x 12 box about the same centre, as buildCrawler takes
    // the smaller side. Unlike the worm, the crawler has neither MovingSolid nor OneWay in its
    // default layers.
    t.push_back({"WallCrawlerEnemy", "an enemy that crawls round solid geometry",
                 "its box is square: the smaller side of the drawn shape (8 for a point); " + box, buildCrawler, nullptr,
                 {{"solid_layer", "Solid"},
                  {"Facing", "Right"},
                  {"moveX", "1"},
                  {"maxHealth", "1"},
                  {"OnDeathEvent", "self:WallCrawlerEnemy.Die; self:GameObject.DestroyAfter(1)"},
                  {"OnTakeDamageEvent", kFlash}}});
    // The 10 x 6 in the text repeats the fallback size written in buildWorm; change both together.
    // The death event names two calls, Die first and then the delayed removal of the object.
    t.push_back({"WormEnemy", "an enemy that patrols platforms", "default box 10 x 6; " + box, buildWorm, nullptr,
                 {{"solid_layer", "Solid,MovingSolid"},
                  {"oneway_layer", "OneWay"},
                  {"Facing", "Right"},
                  {"maxHealth", "3"},
                  {"OnDeathEvent", "self:WormEnemy.Die; self:GameObject.DestroyAfter(1)"},
                  {"OnTakeDamageEvent", kFlash}}});
    t.push_back({"PushBlock", "a crate the player pushes", "default box 16 x 16; " + box, buildPushBlock, nullptr,
                 {{"solid_layer", "Solid"}, {"oneway_layer", "OneWay"}}});
    // The speed is an "x,y" pair, so by default the platform travels along x only. MovingBlock
    // below starts from the same three values.
    t.push_back({"MovingPlatform", "a one-way platform that travels and carries its riders",
                 "default box 32 x 8; " + box, buildMovingPlatform, nullptr,
                 {{"Speed", "30,0"}, {"bumper_layer", "Bumper"}, {"entities_layer", "Default,MovingSolid"}}});
    t.push_back({"MovingBlock", "a solid block that travels and shoves on all sides", "default box 32 x 16; " + box,
                 buildMovingBlock, nullptr,
                 {{"Speed", "30,0"}, {"bumper_layer", "Bumper"}, {"entities_layer", "Default,MovingSolid"}}});
    // Empty defaults mean that the components keep the values they were built with until the map's
    // own are written.
    t.push_back({"FallingPlatform", "a platform that gives way after being stood on", "default box 32 x 8; " + box,
                 buildFallingPlatform, nullptr, {}});
    t.push_back({"Solid", "static solid geometry", "a rectangle; a point is one tile", buildSolid, nullptr, {}});
    t.push_back({"OneWay", "a static one-way platform", "a rectangle; a point is one tile", buildOneWay, nullptr, {}});
    t.push_back({"Ladder", "a static ladder area", "a rectangle; a point is one tile", buildLadder, nullptr, {}});
    t.push_back({"Bumper", "an invisible box that turns moving solids back", "a rectangle; a point is one tile",
                 buildBumper, nullptr, {}});
    // This default is written before the map's values, so a map can still set the event itself.
    t.push_back({"GameManager", "the level's manager (one per map; a map without one gets a default)",
                 "anywhere", buildGameManager, nullptr,
                 {{"OnPlayerRespawnEvents", "self:GameManager.ResetFallingPlatforms"}}});
    // Needs a finishing step because the object marks feet, while a player's position lies above
    // them by an amount that depends on its box, which is settled only after the level's values
    // are written.
    t.push_back({"SpawnPoint", "where the player comes back after a death",
                 "bottom centre of the drawn shape (or the point) is where the player's feet stand", buildSpawnPoint,
                 finishSpawnPoint, {}});
    // The touch box and the respawn place differ: the box may be set by the map, while the player
    // comes back on its bottom edge, at a height that again depends on the player's own box.
    t.push_back({"Checkpoint", "becomes the respawn point when touched",
                 "default box 16 x 32; " + box + "; the player respawns standing on its bottom edge", buildCheckpoint,
                 finishCheckpoint, {}});
    t.push_back({"Door", "ends the level when touched", "default box 16 x 24; " + box, buildDoor, nullptr, {}});
    // "Up" is only the starting direction. The map's value arrives after buildSpike has returned,
    // so what depends on the direction has to wait for finishSpike.
    t.push_back({"Spike", "kills a player moving against its points",
                 "default box 16 x 8; the drawn box is what the player touches, whatever the direction; drawn "
                 "rotation is ignored (the direction turns it)",
                 buildSpike, finishSpike, {{"direction", "Up"}}});
    t.push_back({"Spring", "throws a falling player upward", "default box 16 x 8; " + box, buildSpring, nullptr, {}});
    t.push_back({"Refill", "gives a cooling dash back", "default box 10 x 10; " + box, buildRefill, nullptr, {}});
    t.push_back({"HealthPotion", "heals the player once", "default box 8 x 10; " + box, buildHealthPotion, nullptr, {}});
    t.push_back({"PixelCameraController", "the camera (one per map; a map without one gets a default)",
                 "the point where the view starts; by default its bounds keep the view inside the map", buildCamera,
                 nullptr, {}});
    // The closing `true` sets alwaysTemplate: the object is a pattern to copy from, not something
    // that plays where it was drawn. Projectile below is marked the same way.
    t.push_back({"Particle", "a particle template (always a template)", "default size 2 x 2; " + box, buildParticle,
                 nullptr,
                 {{"Life", "0.4"},
                  {"Speed", "0.5,0.5"},
                  {"randomRangeXSpeed", "true"},
                  {"startingColor", "#ffffffff"},
                  {"finalColor", "#00ffffff"}},
                 true});
    t.push_back({"Projectile", "a projectile template (always a template)", "default box 8 x 2; " + box,
                 buildProjectile, nullptr, {{"Speed", "4,0"}, {"DamageOnHit", "1"}, {"solid_layer", "Solid"}}, true});
    t.push_back({"ScreenFader", "fades the screen to black and back", "anywhere", buildScreenFader, nullptr,
                 {{"fadeSpeed", "0.5"}}});
    // The number of hearts follows the player's hit points, and a map may still change maxHealth
    // after the objects are built, so the count is not settled before the finishing step.
    t.push_back({"UIHealthBar", "the heart display (a map with a player and none gets a default)",
                 "anywhere; one heart per hit point of the player", buildHealthBar, finishHealthBar,
                 {{"redHeart", "heart"}, {"greyHeart", "heart_empty"}}});
    t.push_back({"OpenURLTovarel", "opens the author's page in the hosting web page", "anywhere", buildCreditTovarel,
                 nullptr, {}});
    t.push_back({"OpenURLPallomir", "opens the studio's page in the hosting web page", "anywhere",
                 buildCreditPallomir, nullptr, {}});
    return t;
}

} // namespace

// The table is built on the first call and lives until the program ends. It is const and does not
// grow afterwards, so references to it and pointers to its entries stay valid.
const std::vector<PrefabDef>& prefabDefs() {
    static const std::vector<PrefabDef> table = buildTable();
    return table;
}

// The match is exact and case-sensitive: "Player" is found, "player" is not. An unknown name gives
// nullptr, which the caller has to test for. The pointer belongs to the table and must not be
// deleted.
const PrefabDef* findPrefab(std::string_view name) {
    for (const PrefabDef& p : prefabDefs())
        if (p.name == name) return &p;
    return nullptr;
}

} // namespace ledge::content
