// Bad level data at the level layer: each case is a small map that must fail with a message naming
// the file, the place (layer, object name and id, property) and what is wrong, and never crash.
#include <gtest/gtest.h>

#include "LevelKit.h"
#include "combat/Health.h"
#include "content/Level.h"
#include "enemies/WormEnemy.h"
#include "level/Checkpoint.h"
#include "player/Player.h"

#include <algorithm>

namespace ledge::test {
namespace {

// One row of the failure table: the parts a map is built from and the text its error must contain.
// The last two constructor arguments have defaults, so a row that breaks an object stops after the
// message; a row that breaks the map or another layer passes empty objects and fills those two
// instead.
struct HostileCase {
    HostileCase(const char* n, std::string o, std::string p, std::string m, std::string props = {},
                std::string layers = {})
        : name(n), objects(std::move(o)), place(std::move(p)), message(std::move(m)), mapProperties(std::move(props)),
          extraLayers(std::move(layers)) {}
    // Becomes the last part of the test's name, so it must be unique in the table and use just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string objects;        // <object> elements of the layer "Objects"
    std::string place;          // expected LoadError::place() (substring)
    std::string message;        // expected LoadError::message() (substring)
    std::string mapProperties;  // <property> elements of the map
    std::string extraLayers;    // more layers, after the floor
};

// Writes one point object whose place follows from its id: x is 16 * id and y is 80, so ids 1 and
// 3 land at x 16 and 48 and objects with different ids never share a spot. An empty name or type
// leaves that attribute out; both pointers are dereferenced, so neither may be null. Arguments go
// into the XML unescaped, so a double quote or an ampersand in one would break the map's syntax
// instead of testing the level layer.
std::string point(int id, const char* name, const char* type, const std::string& properties = {}) {
    std::string o = "  <object id=\"" + std::to_string(id) + "\"";
    if (*name) o += std::string(" name=\"") + name + "\"";
    if (*type) o += std::string(" type=\"") + type + "\"";
    o += " x=\"" + std::to_string(16 * id) + "\" y=\"80\">\n";
    if (!properties.empty()) o += "   <properties>\n" + properties + "   </properties>\n";
    return o + "   <point/>\n  </object>\n";
}

// A null type leaves the attribute out, and TMX then reads the value as a string. The two forms
// reach different faults: MaxRun as plain text 'fast' has to be parsed as a float and fails there,
// while MaxRun with type bool already carries the wrong type.
std::string prop(const char* name, const char* value, const char* type = nullptr) {
    std::string p = std::string("    <property name=\"") + name + "\"";
    if (type) p += std::string(" type=\"") + type + "\"";
    return p + " value=\"" + value + "\"/>\n";
}

// Values stand in the order of the constructor: name, objects, place, message, map properties,
// extra layers. A row should hold a single fault, since loading stops at the first error thrown
// and a second one would go unseen. In the rows that point at 'rock', object 2 does exist, so the
// failure must come from what it is (no template, or no such component) and not from a dangling
// id. LayerNumberInSetOutOfRange gives the list 8,40 and expects 40 to be named, the entry at
// fault, not 8.
const std::vector<HostileCase> kCases = {
    {"FloatAsText", point(1, "hero", "Player", prop("MaxRun", "fast")), "property 'MaxRun'", "expected float, got 'fast'"},
    {"FloatAsBool", point(1, "hero", "Player", prop("MaxRun", "true", "bool")), "property 'MaxRun'",
     "expected float, got a bool"},
    {"IntWithFraction", point(1, "w", "WormEnemy", prop("DamageOnTouch", "1.5", "float")), "property 'DamageOnTouch'",
     "expected int, got a float"},
    {"EnumValue", point(1, "hero", "Player", prop("Facing", "Up")), "property 'Facing'", "expected Facings value"},
    {"EnumNumber", point(1, "s", "Spike", prop("direction", "7", "int")), "property 'direction'",
     "expected Spike.Directions value"},
    {"DanglingReference", point(1, "flag", "Checkpoint", prop("SpawnPoint", "77", "object")), "property 'SpawnPoint'",
     "refers to object id 77, which does not exist"},
    {"ProjectileMustBeTemplate",
     point(1, "hero", "Player", prop("ProjectileSpawner.projectile", "2", "object")) + point(2, "rock", ""),
     "property 'ProjectileSpawner.projectile'", "must refer to a template object"},
    {"TemplateWithoutComponent",
     point(1, "hero", "Player", prop("projectile", "2", "object")) +
         point(2, "rock", "", prop("isTemplate", "true", "bool")),
     "property 'projectile'", "object 'rock' has no Projectile"},
    {"ComponentMissing", point(1, "s", "Spring", prop("animator", "2", "object")) + point(2, "rock", ""),
     "property 'animator'", "object 'rock' has no Animator"},
    {"TemplateExpected", point(1, "hero", "Player", prop("DustParticle", "2", "object")) + point(2, "rock", ""),
     "property 'DustParticle'", "must refer to a template object"},
    {"UnknownLayerName", point(1, "hero", "Player", prop("solid_layer", "Solid,Lava")), "property 'solid_layer'",
     "unknown layer name 'Lava'"},
    {"LayerNumberInSetOutOfRange", point(1, "hero", "Player", prop("solid_layer", "8,40")), "property 'solid_layer'",
     "layer number 40 is out of range"},
    {"ObjectLayerOutOfRange", point(1, "hero", "Player", prop("layer", "32", "int")), "property 'layer'",
     "layer number 32 is out of range"},
    {"VectorText", point(1, "p", "MovingPlatform", prop("Speed", "fast")), "property 'Speed'", "write \"x,y\""},
    {"ColorText", point(1, "d", "Particle", prop("startingColor", "red")), "property 'startingColor'",
     "write \"#AARRGGBB\""},
    {"EventTargetMissing", point(1, "w", "WormEnemy", prop("OnDeathEvent", "ghost:ScreenFader.FadeIn")),
     "property 'OnDeathEvent'", "no object is called 'ghost'"},
    {"EventOperationUnknown", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self:WormEnemy.Dance")),
     "property 'OnDeathEvent'", "WormEnemy has no operation 'Dance'"},
    {"EventComponentMissing", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self:ScreenFader.FadeIn")),
     "property 'OnDeathEvent'", "object 'w' has no ScreenFader"},
    {"EventComponentUnknown", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self:Teleporter.Go")),
     "property 'OnDeathEvent'", "unknown component 'Teleporter'"},
    {"EventArgument", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self:GameObject.DestroyAfter(soon)")),
     "property 'OnDeathEvent'", "operation 'DestroyAfter' takes a number, got 'soon'"},
    {"EventArgumentNotTaken", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self:WormEnemy.Die(3)")),
     "property 'OnDeathEvent'", "operation 'Die' takes no argument"},
    {"EventChildMissing", point(1, "w", "WormEnemy", prop("OnDeathEvent", "self/Hat:SpriteFlasher.FlashMe")),
     "property 'OnDeathEvent'", "object 'w' has no child 'Hat'"},
    {"EventIdMissing", point(1, "w", "WormEnemy", prop("OnDeathEvent", "#55:Health.Die")), "property 'OnDeathEvent'",
     "no object has id 55"},
    {"AmbiguousName",
     point(1, "twin", "WormEnemy") + point(2, "twin", "WormEnemy") +
         point(3, "w", "WormEnemy", prop("OnDeathEvent", "twin:Health.Die")),
     "property 'OnDeathEvent'", "2 objects are called 'twin'"},
    {"MapLayerNameOutOfRange", "", "map > property 'layer.Lava'", "layer number 40 is out of range",
     prop("layer.Lava", "40", "int")},
    {"NextLevelMissing", "", "map > property 'NextLevel'", "no such map 'nowhere.tmx'",
     prop("NextLevel", "nowhere.tmx", "file")},
    {"AnimationFileMissing", "", "map > property 'animations'", "nope.json", prop("animations", "nope.json", "file")},
    {"TileLayerCollisionOutOfRange", "", "layer 'Deco' > property 'collision_layer'", "layer number 33 is out of range",
     "",
     " <layer id=\"5\" name=\"Deco\" width=\"4\" height=\"3\">\n  <properties>\n" +
         prop("collision_layer", "33", "int") + "  </properties>\n  <data encoding=\"csv\">\n0,0,0,0,\n0,0,0,0,\n0,0,0,0\n</data>\n </layer>\n"},
    // Found by the level fuzzer: a position past the float range became infinite in the scene.
    {"ObjectPastFloatRange", "  <object id=\"1\" name=\"hero\" type=\"Player\" x=\"3e68\" y=\"80\">\n   <point/>\n  </object>\n",
     "object 'hero' (id 1)", "position or size lies outside -16777216 to 16777216 units"},
    {"ObjectTooLarge", "  <object id=\"1\" name=\"lift\" type=\"MovingPlatform\" x=\"0\" y=\"0\" width=\"1e9\" height=\"8\"/>\n",
     "object 'lift' (id 1)", "position or size lies outside"},
    {"BoxWithoutInside", point(1, "hero", "Player", prop("duckCollider.size", "-8,8")), "property 'duckCollider.size'",
     "a box needs a width and a height above 0 (got -8,8)"},
    {"BoxLargerThanTheWorld", point(1, "s", "Spike", prop("collider.size", "1e30,8")), "property 'collider.size'",
     "the box is larger than the world"},
    {"BoxOffsetPastTheWorld", point(1, "w", "WormEnemy", prop("collider.offset", "0,-3e20")), "property 'collider.offset'",
     "the offset lies outside"},
    {"ImageLayerOffsetPastFloatRange", "", "layer 'Sky'", "offset puts the layer outside -16777216 to 16777216 units", "",
     " <imagelayer id=\"5\" name=\"Sky\" offsetx=\"1e39\" offsety=\"0\">\n  <image source=\"tiles.png\" width=\"128\" "
     "height=\"16\"/>\n </imagelayer>\n"},
    {"TileLayerOffsetPastFloatRange", "", "layer 'Far'", "offset puts the layer outside -16777216 to 16777216 units", "",
     " <layer id=\"5\" name=\"Far\" width=\"4\" height=\"3\" offsetx=\"1e39\">\n  <data encoding=\"csv\">\n0,0,0,0,\n0,0,0,0,\n0,0,0,0\n</data>\n </layer>\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failing row would be printed as raw bytes instead of by name.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; the base class hands the current table row to the test through
// GetParam.
class Hostile : public ::testing::TestWithParam<HostileCase> {};

// Runs once per row. Only a LoadError is caught: an exception of another type leaves the body and
// GoogleTest reports it as a failure, so a row also fails when the loader throws something without
// a file and a place.
TEST_P(Hostile, FailsNamingFilePlaceAndFault) {
    const HostileCase& c = GetParam();
    // The floor is sound in each row, so the fault can come only from the row's own parts. Empty
    // objects add no object layer at all, which keeps map and layer rows free of objects. Extra
    // layers use id 5, apart from the floor's 1 and the object layer's 2.
    const std::string map =
        tmxMap(4, 3, floorLayer(4, 3) + c.extraLayers + (c.objects.empty() ? "" : objectLayer(c.objects)), c.mapProperties);
    try {
        // The returned level is dropped because the call is made for its exception. The map is
        // passed under the name sourceWith stores it by, which is also the name the error has to
        // report.
        content::loadLevel(sourceWith(map), "map.tmx");
        // Reached only when nothing was thrown; it records the failure and returns from the test.
        FAIL() << "loaded";
    } catch (const content::LoadError& e) {
        // The file name must match exactly, while place and message are searched for a fragment.
        // Wording around the fragments may change freely, but changing the fragments themselves
        // means changing the table.
        EXPECT_EQ(e.file(), "map.tmx");
        EXPECT_NE(e.place().find(c.place), std::string::npos) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
}

// Names each instance after its row, as in Cases/Hostile.FailsNamingFilePlaceAndFault/FloatAsText,
// so a single case can be picked with a test filter. Without the lambda the instances would just
// be numbered.
INSTANTIATE_TEST_SUITE_P(Cases, Hostile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the map asks for that no prefab knows loads with a warning (the thing ignored, or kept as
// decoration), with the closest known name when one is near; per-level tuning may be set for a
// whole class from the map.
TEST(LevelWarnings, UnknownNamesLoadWithASuggestion) {
    // Like HostileCase, but for maps that must load: what labels the row in failure output, and
    // expected lists fragments that must each turn up among the warnings.
    struct Case {
        const char* what;
        std::string objects, mapProperties, extraLayers;
        std::vector<std::string> expected; // each a line's "place: warning: message" fragment
    };
    // A valid player for rows whose fault lies elsewhere. Rows that test the player's own
    // properties build their own, and the last row leaves the player out to get the warnings about
    // a missing one.
    const std::string hero = point(1, "hero", "Player");
    // Fragments are cut to the part that matters. The arrow row has two because the text between
    // them is not checked; both may be found in the same warning. The row for Player.JumpSped
    // expects the place to name just the field, without the class in front.
    const Case cases[] = {
        {"unknown class", hero + point(2, "", "Sprng", prop("hp", "3", "int")), "", "",
         {"object (id 2): warning: unknown class 'Sprng' (did you mean 'Spring'?): kept as decoration"}},
        {"class of another game", hero + point(2, "guard", "NPC"), "", "",
         {"object 'guard' (id 2): warning: unknown class 'NPC': kept"}},
        {"unknown property", point(1, "hero", "Player", prop("JumpSpeeed", "1", "float")), "", "",
         {"object 'hero' (id 1) > property 'JumpSpeeed': warning: unknown property for a Player (did you mean "
          "'JumpSpeed'?): ignored"}},
        {"unknown map property", hero, prop("TileSise", "16,16"), "",
         {"map > property 'TileSise': warning: unknown map property (did you mean 'TileSize'?)"}},
        {"unknown map property near a class's field", hero, prop("Gravty", "3", "float"), "",
         {"map > property 'Gravty': warning: unknown map property (did you mean 'Player.Gravity'?)"}},
        {"a player's field as a map property", hero, prop("JumpSpeed", "200", "float"), "",
         {"map > property 'JumpSpeed': warning: JumpSpeed is a field of Player, not of the map: set it on the "
          "Player object, or as the map property 'Player.JumpSpeed' for every Player"}},
        {"a class value for a class the map lacks", hero, prop("WormEnemy.MaxRun", "3", "float"), "",
         {"map > property 'WormEnemy.MaxRun': warning: no object of class 'WormEnemy' in the map"}},
        {"a class value with a misspelt field", hero, prop("Player.JumpSped", "3", "float"), "",
         {"map > property 'JumpSped': warning: unknown property for a Player (did you mean 'JumpSpeed'?)"}},
        {"unknown layer property", hero, "",
         " <objectgroup id=\"6\" name=\"Things\">\n  <properties>\n" + prop("collision_layer", "Solid") +
             "  </properties>\n </objectgroup>\n",
         {"layer 'Things' > property 'collision_layer': warning: unknown layer property: ignored"}},
        {"an arrow with two stopping layers",
         hero + point(2, "arrow", "Projectile", prop("isTemplate", "true", "bool") + prop("solid_layer", "Solid,OneWay")),
         "", "", {"object 'arrow' (id 2) > property 'solid_layer': warning: ", "only layer 'OneWay' stops it"}},
        {"no player, no manager, no spawn point", point(1, "rock", ""), "", "",
         {"map: warning: no player", "map: warning: no GameManager object", "map: warning: no spawn point"}},
    };
    for (const Case& c : cases) {
        // All rows share one test, so this adds the row's label to failures reported inside the
        // loop body.
        SCOPED_TRACE(c.what);
        const std::string map = tmxMap(4, 3, floorLayer(4, 3) + c.extraLayers + objectLayer(c.objects), c.mapProperties);
        const content::Level level = content::loadLevel(sourceWith(map), "map.tmx");
        // A missing scene ends the whole test, so the rows after it do not run; a missing warning
        // further down lets the loop go on.
        ASSERT_TRUE(level.scene);
        for (const std::string& fragment : c.expected) {
            // Each fragment is looked up on its own over all warnings. Their order does not
            // matter, and warnings beyond the expected ones do not fail the row.
            const auto found = std::find_if(level.warnings.begin(), level.warnings.end(),
                                            [&](const std::string& w) { return w.find(fragment) != std::string::npos; });
            EXPECT_NE(found, level.warnings.end()) << fragment << "\n  among " << ::testing::PrintToString(level.warnings);
        }
    }
}

// A map property "Class.field" sets the field of every object of the class, before the object's own.
TEST(LevelWarnings, ClassValuesFromTheMapReachEveryObjectOfTheClass) {
    // Only w2 sets MaxRun itself, so w1 shows the class value arriving and w2 shows it being
    // overridden.
    const std::string objects = point(1, "hero", "Player") +
                                point(2, "w1", "WormEnemy") + point(3, "w2", "WormEnemy", prop("MaxRun", "7", "float"));
    // MaxRun is 12 for the class WormEnemy and 7 on w2, so w1 must end with 12 and w2 with 7. If
    // class values were applied after the object's own, w2 would read 12 as well.
    const content::Level level = loadInline(tmxMap(
        8, 3, floorLayer(8, 3) + objectLayer(objects),
        prop("Player.JumpSpeed", "200", "float") + prop("WormEnemy.MaxRun", "12", "float") + prop("Health.maxHealth", "9", "int")));
    EXPECT_EQ(named(level, "hero").getComponent<Player>()->JumpSpeed, 200.0f);
    EXPECT_EQ(named(level, "w1").getComponent<WormEnemy>()->MaxRun, 12.0f);
    EXPECT_EQ(named(level, "w2").getComponent<WormEnemy>()->MaxRun, 7.0f) << "the object's own value wins";
    // Health is a component that both the worm and the player carry, so the one property
    // Health.maxHealth has to reach objects of two different classes.
    EXPECT_EQ(named(level, "w1").getComponent<Health>()->maxHealth, 9);
    EXPECT_EQ(named(level, "hero").getComponent<Health>()->maxHealth, 9);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(level.warnings.empty()) << level.warnings.front();
}

// The animation file is level data too: malformed files and clips that would hang an attack.
TEST(HostileAnimations, BadFilesNameTheirPlace) {
    // The text stored as anim.json and a fragment its error must contain. The rows go from broken
    // syntax to valid JSON with impossible content: an event at time 5 in a clip with a duration
    // of 0.1, for example, lies past the end.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"{\"animators\": ", "not valid JSON"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]", "nested deeper"},
        {"{\"animators\": {\"player\": {\"clips\": {\"Attack\": {\"frames\": [1], \"loop\": false}}}}}",
         "never ends"},
        {"{\"animators\": {\"player\": {\"clips\": {\"Idle\": {\"frames\": []}}}}}", "\"frames\" must be"},
        {"{\"animators\": {\"player\": {\"clips\": {\"Idle\": {\"frames\": [0], \"events\": [{\"call\": \"Explode\"}]}}}}}",
         "unknown operation 'Explode'"},
        {"{\"animators\": {\"player\": {\"clips\": {\"Idle\": {\"frames\": [0], \"duration\": 0.1, \"events\": "
         "[{\"time\": 5, \"call\": \"Shake\"}]}}}}}",
         "past the clip's end"},
        {"{\"animators\": {\"player\": {\"clips\": {\"Idle\": {\"frames\": [0], \"events\": [{\"call\": \"setHitBox\", "
         "\"arg\": \"sideways\"}]}}}}}",
         "takes a HitBoxManager.hitBoxes value"},
    };
    for (const Case& c : cases) {
        // A fresh source per row around a sound map without objects. The faults must therefore be
        // found when the file is loaded, not when some object first plays a clip.
        auto source = sourceWith(tmxMap(4, 3, floorLayer(4, 3), prop("animations", "anim.json", "file")));
        // Has to come before the load; otherwise the map would name a file the source does not
        // hold, which is a different error.
        source->add("anim.json", c.json);
        try {
            content::loadLevel(source, "map.tmx");
            // Unlike FAIL, this does not return, so the remaining rows still run.
            ADD_FAILURE() << "loaded " << c.json;
        } catch (const content::LoadError& e) {
            // The blame must fall on the animation file, although the load was started with
            // map.tmx.
            EXPECT_EQ(e.file(), "anim.json");
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// References may form cycles: nothing follows them while building, and the scene runs.
TEST(ReferenceCycles, LoadAndRun) {
    // Three kinds of cycle: checkpoints 1 and 2 refer to each other by id, the worms wa and wb
    // call each other by name when they die, and the camera's target is its own object, id 5.
    // Objects 1 and 3 refer to ones written after them, so references must resolve whatever the
    // order in the file.
    const std::string objects =
        point(1, "a", "Checkpoint", prop("SpawnPoint", "2", "object")) +
        point(2, "b", "Checkpoint", prop("SpawnPoint", "1", "object")) +
        point(3, "wa", "WormEnemy", prop("OnDeathEvent", "wb:Health.Die") + prop("maxHealth", "1", "int")) +
        point(4, "wb", "WormEnemy", prop("OnDeathEvent", "wa:Health.Die") + prop("maxHealth", "1", "int")) +
        point(5, "cam", "PixelCameraController", prop("m_Target", "5", "object"));
    content::Level level = loadInline(tmxMap(8, 3, floorLayer(8, 3) + objectLayer(objects)));
    // Compares addresses: each reference must lead to the very object in the scene, not to a copy
    // of it.
    EXPECT_EQ(named(level, "a").getComponent<Checkpoint>()->SpawnPoint.get(), &named(level, "b"));
    EXPECT_EQ(named(level, "b").getComponent<Checkpoint>()->SpawnPoint.get(), &named(level, "a"));
    Health& wa = *named(level, "wa").getComponent<Health>();
    Health& wb = *named(level, "wb").getComponent<Health>();
    // Lets the checkpoints and the self-targeting camera run for a few steps while both worms are
    // still alive.
    for (int i = 0; i < 5; ++i) level.scene->step();
    // With maxHealth set to 1 on both worms, one point of damage is enough to kill.
    wa.TakeDamage(1); // each death calls the other's Die: both die once, then it stops
    for (int i = 0; i < 240; ++i) level.scene->step();
    EXPECT_TRUE(wa.dead);
    // The test never damages wb itself, so this flag shows that the event of wa reached it.
    EXPECT_TRUE(wb.dead);
}

} // namespace
} // namespace ledge::test
