// Values written into a map by ledge are values Tiled reads: the real Tiled opens the edited map
// (exporting it to JSON) and shows them, and ledge builds the level with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TiledTools.h"
#include "content/Level.h"
#include "content/MapPropertyWriter.h"
#include "platform/GameObject.h"
#include "player/Player.h"

namespace ledge::tiledtest {
namespace {

// The first object of `type` in the map.
const content::Object* objectOfType(const content::Map& map, const std::string& type) {
    // Layers are searched in the order allLayers gives them, and the result is null when no object
    // has the type. The pointer leads into `map`, so it's good only while that map lives.
    for (const content::Layer* layer : content::allLayers(map))
        for (const content::Object& o : layer->objects)
            if (o.type == type) return &o;
    return nullptr;
}

// The parameter is the file name of a map in the levels folder.
class MapSave : public ::testing::TestWithParam<const char*> {};

TEST_P(MapSave, TiledReadsTheSavedValues) {
    LEDGE_REQUIRE_TOOL("tiled");
    Scratch scratch;
    const std::filesystem::path from = levelsDir();
    // Works on copies, since the test overwrites the map. Only files directly in the folder are
    // taken, not those in subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), scratch / entry.path().filename());
    const std::filesystem::path map = scratch / GetParam();
    // Must stay alive until the edits are made, because `player` and `platform` point into its
    // map.
    const content::Level before = content::loadLevelFile(map);
    const content::Object* player = objectOfType(*before.map, "Player");
    const content::Object* platform = objectOfType(*before.map, "MovingPlatform");
    ASSERT_TRUE(player && platform);

    // One edit is a number and the other a string with a comma in it, which must come back as the
    // text 12,0 and not be turned into a number.
    const std::string text = content::editedMapText(
        map, {{static_cast<int>(player->id), "JumpSpeed", "float", "152.5"},
              {static_cast<int>(platform->id), "Speed", "string", "12,0"}});
    // editedMapText hands back the new text, and this call puts it in place of the copied map.
    test::writeFile(map, text);

    const std::filesystem::path json = scratch / "x.tmj";
    const ToolRun run = runTool("tiled", {"--export-map", "json", map.string(), json.string()});
    ASSERT_TRUE(run.ok() && std::filesystem::exists(json)) << "exit " << run.status << ": " << run.output;
    const std::string exported = test::readFile(json);
    // These searches rely on how Tiled lays out its JSON, down to the line break after the name.
    EXPECT_NE(exported.find("\"name\":\"JumpSpeed\",\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"value\":152.5"), std::string::npos);
    // The quotes in the pattern show that the value is still a string.
    EXPECT_NE(exported.find("\"value\":\"12,0\""), std::string::npos);

    // Loads the file ledge edited and then Tiled's export of it, so the value must survive both.
    for (const std::filesystem::path& saved : {map, json}) {
        const content::Level after = content::loadLevelFile(saved);
        const Player* hero = after.player ? after.player->getComponent<Player>() : nullptr;
        ASSERT_TRUE(hero) << saved;
        // Exact comparison works because 152.5 has an exact float form.
        EXPECT_EQ(hero->JumpSpeed, 152.5f) << saved;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, MapSave, ::testing::Values("tour.tmx", "tour.tmj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Drops the five characters of "tour.", leaving "tmx" or "tmj": a dot
                             // isn't allowed in a test name.
                             return std::string(info.param).substr(5);
                         });

} // namespace
} // namespace ledge::tiledtest
