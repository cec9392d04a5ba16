// The exported project's templates as Tiled shows them: each tile's picture is what the game draws
// over the tile's rectangle; and in the real Tiled, a map placing every class by its template, saved
// again by Tiled 1.8.2 (as TMX, as JSON, and with the templates detached into plain objects), builds
// the same level in ledge as the map itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SceneDump.h"
#include "TiledTools.h"
#include "content/FieldRegistry.h"
#include "content/Level.h"
#include "content/Prefab.h"
#include "content/TiledProjectExport.h"
#include "platform/Scene.h"
#include "render/Blend.h"
#include "render/Png.h"
#include "render/SceneRenderer.h"

namespace ledge::tiledtest {
namespace {

std::string num(float v) { return content::formatFloat(v); }

// The project as `ledge export-tiled-project` writes it, and the demo levels' tileset beside it.
void exportProject(const std::filesystem::path& folder) {
    content::exportTiledProject(folder, [](const content::TemplatePicture& p) {
        return render::spritePicturePng(p.sheet, p.drawWidth, p.drawHeight, p.flipX,
                                        {p.partX, p.partY, p.partWidth, p.partHeight});
    });
    for (const char* file : {"tiles.tsx", "tiles.png"}) std::filesystem::copy_file(levelsDir() / file, folder / file);
}

constexpr float kFloor = 112.0f; // the top of the bottom row of a map 8 tiles high

// A map `width` tiles wide and 8 high whose bottom row is solid, with `objects` on one layer.
std::string mapWith(int width, const std::string& objects, int nextId) {
    std::string cells;
    for (int cell = 0; cell < width * 8; ++cell) cells += cell < width * 7 ? "0," : cell + 1 < width * 8 ? "1," : "1\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" "
           "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(width) +
           "\" height=\"8\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"" +
           std::to_string(nextId) + "\">\n <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n <layer id=\"1\" "
           "name=\"Ground\" width=\"" + std::to_string(width) + "\" height=\"8\">\n  <data encoding=\"csv\">\n" +
           cells + "</data>\n </layer>\n <objectgroup id=\"2\" name=\"Objects\">\n" + objects +
           " </objectgroup>\n</map>\n";
}

// The template with the left edge of its shape at x and its default box standing on the floor.
std::string placed(const content::TiledTemplate& t, int id, float x) {
    const float bottom = kFloor - t.fromFeet.y + t.size.y * 0.5f; // of the drawn shape, y down
    float y = kFloor;                                               // a point
    if (t.shape == content::TiledTemplate::Shape::Tile) y = bottom; // anchored at its bottom-left corner
    if (t.shape == content::TiledTemplate::Shape::Rectangle) y = bottom - t.size.y;
    return "  <object id=\"" + std::to_string(id) + "\" template=\"templates/" + t.prefab + ".tx\" x=\"" + num(x) +
           "\" y=\"" + num(y) + "\"/>\n";
}

// The tile's picture laid over the tile's rectangle is the game's first frame there, pixel for
// pixel, for every class the game shows where it is placed (the particle's and the arrow's
// templates are patterns: their copies fly).
TEST(Templates, EachTilesPictureIsWhatTheGameDrawsThere) {
    Scratch scratch;
    exportProject(scratch.path());
    int compared = 0;
    for (const content::TiledTemplate& t : content::tiledTemplates()) {
        if (!t.picture || content::findPrefab(t.prefab)->alwaysTemplate) continue;
        SCOPED_TRACE(t.prefab);
        ++compared;
        const int left = 32, top = static_cast<int>(kFloor - t.fromFeet.y - t.size.y * 0.5f);
        content::Level level = content::loadLevelFile(scratch.write("one.tmx", mapWith(8, placed(t, 1, 32), 2)));
        // The first frame sets everything up (the enemies turn to their facing); the player, placed
        // standing, lands in it and is squashed for nine frames more.
        for (int i = 0, frames = t.prefab == "Player" ? 12 : 1; i < frames; ++i) level.scene->step();
        render::Image frame;
        render::SceneRenderer renderer(level);
        renderer.renderWholeLevel(frame);
        const render::Image tile = render::loadPng(scratch / "templates" / t.picture->file);
        ASSERT_EQ(tile.width(), static_cast<int>(t.size.x));
        ASSERT_EQ(tile.height(), static_cast<int>(t.size.y));
        const render::Color sky = frame.pixel(0, 0);
        int differing = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                differing += !(frame.pixel(left + x, top + y) == render::blendOver(sky, tile.pixel(x, y)));
        EXPECT_EQ(differing, 0) << "pixels of the tile unlike the game's";
    }
    EXPECT_GE(compared, 12);
}

TEST(Templates, TiledSavesAMapOfTemplatesThatPlaysTheSame) {
    LEDGE_REQUIRE_TOOL("tiled");
    Scratch scratch;
    exportProject(scratch.path());
    // Every template on the floor, left to right.
    std::string objects;
    float x = 16.0f;
    int id = 1;
    for (const content::TiledTemplate& t : content::tiledTemplates()) {
        objects += placed(t, id++, x);
        x += t.size.x + 16.0f;
    }
    const std::filesystem::path map = scratch.write("every.tmx", mapWith(static_cast<int>(x / 16.0f) + 2, objects, id));
    const std::vector<std::string> expected = dumpLevel(content::loadLevelFile(map));

    struct Save {
        const char* file;
        std::vector<std::string> arguments;
        bool keepsTemplates;
    };
    const Save saves[] = {
        {"resaved.tmx", {"--export-map", "tmx"}, true},
        {"resaved.tmj", {"--export-map", "json"}, true},
        {"detached.tmx", {"--export-map", "tmx", "--detach-templates"}, false},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.file);
        std::vector<std::string> arguments = save.arguments;
        arguments.push_back(map.string());
        arguments.push_back((scratch / save.file).string());
        const ToolRun run = runTool("tiled", arguments);
        ASSERT_TRUE(run.ok()) << "exit " << run.status << ": " << run.output;
        const std::string text = test::readFile(scratch / save.file);
        EXPECT_EQ(text.find("WormEnemy.tx") != std::string::npos, save.keepsTemplates) << text;
        EXPECT_EQ(firstDifference(expected, dumpLevel(content::loadLevelFile(scratch / save.file))), "");
    }
}

} // namespace
} // namespace ledge::tiledtest
