// The Tiled templates of the exported project: a class placed by dragging its template plays exactly
// as the class drawn as a plain rectangle of its default box (a point for a class without one) on
// the same floor. The objects may sit elsewhere about their boxes (a picture tile's centre is not
// its box's), so what is compared is what plays and shows: every box's bounds in the world, every
// picture's place, and every other field, from the build through a short run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelKit.h"
#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "content/PrefabFields.h"
#include "content/TiledProjectExport.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"

namespace ledge::test {
namespace {

std::string num(float v) { return content::formatFloat(v); }
std::string vec(Vec2 v) { return num(v.x) + "," + num(v.y); }
std::string at(float x, float y) { return " x=\"" + num(x) + "\" y=\"" + num(y) + "\""; }

// One line per object in scene order: its name, every described field of its components but a
// box's offset, and in its place the box's bounds in the world, and where each picture stands.
std::vector<std::string> snapshot(Scene& scene) {
    std::vector<std::string> out;
    for (const GameObject* o : scene.objects()) {
        if (o->isDestroyed()) continue;
        std::string line = o->name + (o->activeInHierarchy() ? "" : " (inactive)");
        for (const auto& c : o->components()) {
            line += " | " + std::string(c->typeName());
            if (const content::ComponentDef* d = content::findComponentDef(c->typeName()))
                for (const content::FieldDef& f : d->fields)
                    if (!(d->type == "BoxCollider" && f.name == "offset"))
                        line += " " + f.name + "=" + f.get(*o, c.get());
            if (const auto* box = dynamic_cast<const BoxCollider*>(c.get())) {
                const ColliderBox b = box->bounds();
                line += " bounds=" + vec(b.center) + "±" + vec(b.extents);
            }
            if (dynamic_cast<const SpriteRenderer*>(c.get())) line += " at=" + vec(o->position().xy());
        }
        out.push_back(line);
    }
    for (const Log::Line& l : scene.log().lines()) out.push_back("log: " + l.text);
    return out;
}

// The snapshot after each frame of holding right toward the object, then jumping onto it.
std::vector<std::string> run(content::Level& level) {
    const host::InputScript script = host::parseInputScript("50 right\n20 right jump\n30 right\n20\n", "template");
    host::Session session(*level.scene, script);
    std::vector<std::string> trace = snapshot(*level.scene);
    for (std::int64_t i = 0; i < script.frameCount(); ++i) {
        session.step();
        trace.push_back("frame " + std::to_string(i));
        const std::vector<std::string> frame = snapshot(*level.scene);
        trace.insert(trace.end(), frame.begin(), frame.end());
    }
    return trace;
}

// The template placed with the feet of the class's default box on (feetX, floor), in Tiled's
// frame (y down): a tile is anchored at its bottom-left corner, a rectangle at its top-left.
std::string templateObject(const content::TiledTemplate& t, float feetX, float floor) {
    const float cx = feetX + t.fromFeet.x, cy = floor - t.fromFeet.y;
    std::string where;
    switch (t.shape) {
    case content::TiledTemplate::Shape::Tile: where = at(cx - t.size.x * 0.5f, cy + t.size.y * 0.5f); break;
    case content::TiledTemplate::Shape::Rectangle: where = at(cx - t.size.x * 0.5f, cy - t.size.y * 0.5f); break;
    case content::TiledTemplate::Shape::Point: where = at(cx, cy); break;
    }
    return "  <object id=\"5\" template=\"templates/" + t.prefab + ".tx\"" + where + "/>\n";
}

// The class drawn plainly: a rectangle of its default box standing on the floor, or a point.
std::string plainObject(const content::TiledTemplate& t, float feetX, float floor) {
    const std::string start = "  <object id=\"5\" type=\"" + t.prefab + "\"";
    if (t.box == Vec2{}) return start + at(feetX, floor) + ">\n   <point/>\n  </object>\n";
    return start + at(feetX - t.box.x * 0.5f, floor - t.box.y) + " width=\"" + num(t.box.x) + "\" height=\"" +
           num(t.box.y) + "\"/>\n";
}

TEST(Templates, EachPlaysAsItsClassDrawnPlainly) {
    ScratchFolder folder;
    exportProject(folder.path());
    addFixtureTileset(folder);
    const std::vector<content::TiledTemplate> templates = content::tiledTemplates();
    ASSERT_EQ(templates.size(), content::prefabDefs().size());
    constexpr float kFloor = 112.0f; // the top of the bottom row of a map 8 tiles high
    for (const content::TiledTemplate& t : templates) {
        SCOPED_TRACE(t.prefab);
        // A player runs at the object from the left, unless the player is what is placed.
        const std::string hero =
            t.prefab == "Player" ? "" : "  <object id=\"4\" type=\"Player\"" + at(40, kFloor) + ">\n   <point/>\n  </object>\n";
        const auto map = [&](const std::string& object) {
            return tmxMap(20, 8, floorLayer(20, 8) + objectLayer(hero + object));
        };
        content::Level dragged = content::loadLevelFile(folder.write("dragged.tmx", map(templateObject(t, 120, kFloor))));
        content::Level plain = content::loadLevelFile(folder.write("plain.tmx", map(plainObject(t, 120, kFloor))));
        EXPECT_TRUE(dragged.warnings.empty()) << testing::PrintToString(dragged.warnings);
        EXPECT_EQ(dragged.warnings, plain.warnings);
        const std::vector<std::string> a = run(plain), b = run(dragged);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
    }
}

// Every class the game draws shows its picture in Tiled, but the crawler, whose position must stay
// its box's centre (it turns about it); each tile template's gid names its own picture.
TEST(Templates, EveryDrawnClassButTheCrawlerShowsItsPicture) {
    const std::vector<content::TiledTemplate> templates = content::tiledTemplates();
    const content::TiledProjectFiles project = content::tiledProjectFiles();
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const content::TiledTemplate& t = templates[i];
        SCOPED_TRACE(t.prefab);
        content::ScratchPrefabContext ctx;
        const content::Built built = content::prefabDefs()[i].build(ctx, content::Placement{});
        if (built.root->getComponentInChildren<SpriteRenderer>() && !t.picture) plain.push_back(t.prefab);
        ASSERT_EQ(t.picture.has_value(), t.shape == content::TiledTemplate::Shape::Tile);
        if (!t.picture) continue;
        const std::string& tx = project.templates[i].second;
        const std::size_t gid = tx.find(" gid=\"");
        ASSERT_NE(gid, std::string::npos) << tx;
        const std::string tile = "<tile id=\"" + std::to_string(std::stoi(tx.substr(gid + 6)) - 1) + "\">";
        const std::size_t at = project.pictures.find(tile);
        ASSERT_NE(at, std::string::npos) << tile;
        const std::size_t source = project.pictures.find("source=\"", at) + 8;
        EXPECT_EQ(project.pictures.substr(source, project.pictures.find('"', source) - source), t.picture->file);
    }
    EXPECT_EQ(plain, std::vector<std::string>{"WallCrawlerEnemy"});
}

} // namespace
} // namespace ledge::test
