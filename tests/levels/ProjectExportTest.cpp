// The Tiled project written from the registry: Tiled's own project reader accepts it, it offers one
// object type per prefab, and a map that spells out every default (as Tiled does when it exports
// with resolved properties) builds exactly the scene a map with no properties builds.
#include <gtest/gtest.h>

#include <fstream>

#include "content/LevelBuiltin.h"
#include "content/LevelCheck.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"
#include "player/Player.h"

#include "LevelKit.h"
#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "content/TiledProject.h"
#include "content/TiledProjectExport.h"

namespace ledge::test {
namespace {

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// Every field value of the object's exposed components, as text, for comparison.
std::vector<std::string> fieldTexts(const GameObject& root) {
    std::vector<std::string> out;
    std::vector<const GameObject*> todo{&root};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        for (const auto& c : o->components())
            if (const content::ComponentDef* d = content::findComponentDef(c->typeName()))
                for (const content::FieldDef& f : d->fields)
                    out.push_back(o->name + "." + d->type + "." + f.name + "=" + f.get(*o, c.get()));
        for (const GameObject* child : o->children()) todo.push_back(child);
    }
    return out;
}

TEST(ProjectExport, WritesAProjectTiledCanRead) {
    ScratchFolder folder;
    const auto paths = exportProject(folder.path());
    // The project's four files, the pictures' tileset, the pictures and a template per class.
    const content::TiledProjectFiles files = content::tiledProjectFiles();
    ASSERT_EQ(paths.size(), 5u + files.pictureFiles.size() + content::prefabDefs().size());
    for (const auto& p : paths) EXPECT_TRUE(std::filesystem::exists(p)) << p;

    const content::Project project = content::loadProjectFile(folder / "ledge.tiled-project");
    for (const char* e : {"Facings", "Spike.Directions", "HitBoxManager.hitBoxes", "LayerName", "LayerSet"})
        EXPECT_NE(project.findEnum(e), nullptr) << e;
    EXPECT_TRUE(project.findEnum("LayerSet")->valuesAsFlags);
    EXPECT_NE(project.findClass("Vec2"), nullptr);
    for (const content::PrefabDef& prefab : content::prefabDefs()) {
        const content::ObjectType* type = project.findObjectType(prefab.name);
        ASSERT_NE(type, nullptr) << prefab.name;
        EXPECT_FALSE(type->defaults.empty()) << prefab.name;
    }
    const content::ObjectType& player = *project.findObjectType("Player");
    const content::Property* maxRun = content::findProperty(player.defaults, "MaxRun");
    ASSERT_NE(maxRun, nullptr);
    EXPECT_EQ(maxRun->floatValue, 90.0);
    EXPECT_EQ(content::findProperty(player.defaults, "Facing")->stringValue, "Right");
    EXPECT_EQ(content::findProperty(player.defaults, "solid_layer")->stringValue, "Solid,MovingSolid");
    EXPECT_EQ(content::findProperty(player.defaults, "OnDeathEvent")->stringValue, "self:Player.Die");
    std::ifstream session(folder / "ledge.tiled-session");
    std::string text((std::istreambuf_iterator<char>(session)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"project\": \"ledge.tiled-project\""), std::string::npos);
}

// What a designer reads in Tiled: plain numbers, a colour per family of classes, and a meaning for
// every field in the reference beside the project.
TEST(ProjectExport, FieldsReadAsADesignerWritesThem) {
    const content::TiledProjectFiles files = content::tiledProjectFiles();
    EXPECT_NE(files.objectTypes.find("name=\"Gravity\" type=\"float\" default=\"900\""), std::string::npos);
    EXPECT_NE(files.objectTypes.find("name=\"MaxFall\" type=\"float\" default=\"-160\""), std::string::npos);
    EXPECT_EQ(files.objectTypes.find("e+"), std::string::npos);
    const auto colorOf = [&](const std::string& type) {
        const std::size_t at = files.objectTypes.find("<objecttype name=\"" + type + "\" color=\"");
        return at == std::string::npos ? std::string() : files.objectTypes.substr(at + type.size() + 27, 7);
    };
    EXPECT_EQ(colorOf("WormEnemy"), colorOf("WallCrawlerEnemy"));
    EXPECT_NE(colorOf("WormEnemy"), colorOf("Player"));
    EXPECT_NE(colorOf("Spring"), colorOf("MovingPlatform"));

    ScratchFolder folder;
    exportProject(folder.path());
    const content::Project project = content::loadProjectFile(folder / "ledge.tiled-project");
    const std::string& reference = files.fields;
    // The player's own wiring is out of view, and listed as advanced; what a map re-aims stays.
    const content::ObjectType& player = *project.findObjectType("Player");
    for (const char* wiring : {"SpriteHolder", "myNormalCollider", "animator", "DustParticle"}) {
        EXPECT_EQ(content::findProperty(player.defaults, wiring), nullptr) << wiring;
        EXPECT_NE(reference.find(std::string("`") + wiring + "`"), std::string::npos) << wiring;
    }
    EXPECT_NE(content::findProperty(project.findObjectType("GameManager")->defaults, "LevelSpawnPoint"), nullptr);
    for (const content::PrefabDef& prefab : content::prefabDefs()) {
        const std::size_t section = reference.find("\n## " + prefab.name + "\n");
        ASSERT_NE(section, std::string::npos) << prefab.name;
        const std::size_t next = reference.find("\n## ", section + 1);
        const std::string part = reference.substr(section, next - section);
        for (const content::Property& p : project.findObjectType(prefab.name)->defaults) {
            const std::size_t row = part.find("| `" + p.name + "` |");
            ASSERT_NE(row, std::string::npos) << prefab.name << "." << p.name;
            const std::string line = part.substr(row, part.find('\n', row) - row);
            EXPECT_NE(line.substr(line.size() - 3), "|  |") << "no meaning for " << prefab.name << "." << p.name;
            EXPECT_NE(line.back(), ' ');
        }
    }
}

TEST(ProjectExport, SpelledOutDefaultsBuildTheSameObjects) {
    ScratchFolder folder;
    exportProject(folder.path());
    const content::Project project = content::loadProjectFile(folder / "ledge.tiled-project");
    int id = 1;
    std::string plain, spelled;
    for (const content::PrefabDef& prefab : content::prefabDefs()) {
        const content::ObjectType& type = *project.findObjectType(prefab.name);
        const std::string at = "\" type=\"" + prefab.name + "\" x=\"40\" y=\"40\" width=\"16\" height=\"16\"";
        plain += "  <object id=\"" + std::to_string(id) + "\" name=\"" + prefab.name + at + "/>\n";
        spelled += "  <object id=\"" + std::to_string(id) + "\" name=\"" + prefab.name + at + ">\n   <properties>\n";
        for (const content::Property& p : type.defaults) {
            spelled += "    <property name=\"" + p.name + "\"";
            switch (p.type) {
            case content::PropertyType::Bool: spelled += " type=\"bool\" value=\"" + std::string(p.boolValue ? "true" : "false"); break;
            case content::PropertyType::Int: spelled += " type=\"int\" value=\"" + std::to_string(p.intValue); break;
            case content::PropertyType::Float: spelled += " type=\"float\" value=\"" + content::formatFloat(static_cast<float>(p.floatValue)); break;
            case content::PropertyType::Object: spelled += " type=\"object\" value=\"0"; break;
            case content::PropertyType::Color: {
                const content::Color c = p.colorValue.value_or(content::Color{});
                char buf[16];
                std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.a, c.r, c.g, c.b);
                spelled += std::string(" type=\"color\" value=\"") + buf;
                break;
            }
            default: spelled += " value=\"" + xmlEscape(p.stringValue); break;
            }
            spelled += "\"/>\n";
        }
        spelled += "   </properties>\n  </object>\n";
        ++id;
    }
    content::Level a = loadInline(tmxMap(30, 8, floorLayer(30, 8) + objectLayer(plain)));
    content::Level b = loadInline(tmxMap(30, 8, floorLayer(30, 8) + objectLayer(spelled)));
    for (const content::PrefabDef& prefab : content::prefabDefs())
        EXPECT_EQ(fieldTexts(named(a, prefab.name)), fieldTexts(named(b, prefab.name))) << prefab.name;
}

// A designer who changes a class's default in the project sees it in Tiled on every object that
// does not set the field itself; the game reads the project beside the maps and agrees. The map's
// value for the whole class and the object's own value still win, in that order.
TEST(ProjectExport, TheProjectsDefaultsApplyUnlessTheMapSaysOtherwise) {
    ScratchFolder folder;
    exportProject(folder.path());
    addFixtureTileset(folder);
    std::string types = readFile(folder / "ledge-objecttypes.xml");
    const std::string run = "name=\"MaxRun\" type=\"float\" default=\"90\"";
    ASSERT_NE(types.find(run), std::string::npos);
    types.replace(types.find(run), run.size(), "name=\"MaxRun\" type=\"float\" default=\"100\""); // the Player's
    folder.write("ledge-objecttypes.xml", types);
    const auto hero = [](const std::string& properties) {
        return objectLayer("  <object id=\"1\" type=\"Player\" x=\"40\" y=\"80\">\n   <point/>\n" +
                           (properties.empty() ? "" : "   <properties>\n" + properties + "   </properties>\n") +
                           "  </object>\n");
    };
    const std::string own = "    <property name=\"MaxRun\" type=\"float\" value=\"130\"/>\n";
    const std::string forClass = "  <property name=\"Player.MaxRun\" type=\"float\" value=\"120\"/>\n";
    struct Case {
        const char* map;
        std::string text;
        float maxRun;
    };
    const Case cases[] = {
        {"plain.tmx", tmxMap(10, 6, floorLayer(10, 6) + hero("")), 100.0f},
        {"class.tmx", tmxMap(10, 6, floorLayer(10, 6) + hero(""), forClass), 120.0f},
        {"own.tmx", tmxMap(10, 6, floorLayer(10, 6) + hero(own), forClass), 130.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const content::Level level = content::loadLevelFile(folder.write(c.map, c.text));
        EXPECT_EQ(level.player->getComponent<Player>()->MaxRun, c.maxRun);
        EXPECT_TRUE(level.warnings.empty()) << testing::PrintToString(level.warnings);
    }

    // A project that cannot be read is said, and the map plays as it would without one.
    folder.write("ledge.tiled-project", "{ not json");
    const content::CheckResult broken = content::checkLevel(folder / "plain.tmx");
    EXPECT_EQ(broken.status, 0);
    ASSERT_EQ(broken.warnings, 1u) << testing::PrintToString(broken.lines);
    EXPECT_NE(broken.lines.front().find("ledge.tiled-project"), std::string::npos) << broken.lines.front();
    EXPECT_NE(broken.lines.front().find("the map loads without the project's types"), std::string::npos);
    EXPECT_EQ(content::loadLevelFile(folder / "plain.tmx").player->getComponent<Player>()->MaxRun, 90.0f);

    // Tiled 1.9 and later keep an object's class defaults among the project's classes.
    folder.write("ledge.tiled-project",
                 R"({"propertyTypes": [{"id": 1, "name": "Player", "type": "class", "useAs": ["property", "object"],)"
                 R"( "members": [{"name": "MaxRun", "type": "float", "value": 110}]}]})");
    EXPECT_EQ(content::loadLevelFile(folder / "plain.tmx").player->getComponent<Player>()->MaxRun, 110.0f);
}

// The whole trace of a level's demo, with every described field.
std::string demoTrace(const std::filesystem::path& map, const std::string& level) {
    content::Level l = content::loadLevelFile(map);
    const host::InputScript script = host::parseInputScript(content::builtinDemoScript(level), level);
    host::Session session(*l.scene, script);
    host::TraceOptions options;
    options.allFields = true;
    host::TraceWriter writer(*l.scene, options);
    std::string trace;
    for (std::int64_t i = 0; i < script.frameCount(); ++i) {
        session.step();
        writer.appendFrame(trace);
    }
    return trace;
}

// Our own levels in a folder with the exported project play exactly as without it: every default
// the project gives is the one the game would use anyway.
TEST(ProjectExport, OurLevelsPlayTheSameBesideTheExportedProject) {
    ScratchFolder folder;
    exportProject(folder.path());
    for (const auto& entry : std::filesystem::directory_iterator(repoLevels()))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), folder / entry.path().filename().string());
    for (const char* level : {"tour", "hunt", "rides"}) {
        SCOPED_TRACE(level);
        const std::string map = std::string(level) + ".tmx";
        EXPECT_TRUE(content::checkLevel(folder / map).lines.empty()) << testing::PrintToString(content::checkLevel(folder / map).lines);
        EXPECT_EQ(demoTrace(folder / map, level), demoTrace(repoLevels() / map, level));
    }
}

} // namespace
} // namespace ledge::test
