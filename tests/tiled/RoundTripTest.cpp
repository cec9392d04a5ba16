// Each demo level converted by the real Tiled (TMX or TMJ -> JSON -> TMX) builds the same scene as
// the original: the canonical dumps of all three agree right after loading and after two seconds
// of play without input.
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneDump.h"
#include "TiledTools.h"
#include "content/Level.h"
#include "platform/Scene.h"

namespace ledge::tiledtest {
namespace {

constexpr int kFramesPlayed = 120;

// Copies the map and every file it refers to, at the same relative paths, into `folder`.
std::filesystem::path copyWithReferences(const std::filesystem::path& map, const content::Level& level,
                                         const std::filesystem::path& folder) {
    const std::filesystem::path from = map.parent_path();
    std::filesystem::copy_file(map, folder / map.filename());
    for (const std::string& file : referencedFiles(*level.map)) {
        if (!std::filesystem::exists(from / file)) continue; // the loader reports it the same way for all
        std::filesystem::create_directories((folder / file).parent_path());
        std::filesystem::copy_file(from / file, folder / file, std::filesystem::copy_options::overwrite_existing);
    }
    return folder / map.filename();
}

// Has the real Tiled save `map` as `out` in `format` ("json" or "tmx"); a failed export fails the test.
void exportMap(const std::filesystem::path& map, const char* format, const std::filesystem::path& out) {
    const ToolRun run = runTool("tiled", {"--export-map", format, map.string(), out.string()});
    ASSERT_TRUE(run.ok() && std::filesystem::exists(out)) << "exit " << run.status << ": " << run.output;
}

void expectSameDump(const std::vector<std::string>& expected, const content::Level& level, const std::string& what) {
    const std::string difference = firstDifference(expected, dumpLevel(level));
    if (!difference.empty()) ADD_FAILURE() << what << " differs at " << difference;
}

// Tiled 1.8.2 writes an image layer's repeatx and repeaty to JSON but does not read them back, so
// its exports of a JSON map have them off.
std::vector<std::string> withoutImageRepeats(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        if (line.rfind("image '", 0) != 0) continue;
        const std::size_t at = line.find(" repeat=");
        if (at != std::string::npos) line.replace(at + 8, 2, "00");
    }
    return lines;
}

class TiledRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(TiledRoundTrip, BuildsTheSameScene) {
    LEDGE_REQUIRE_TOOL("tiled");
    const std::filesystem::path original = levelsDir() / GetParam();
    content::Level level = content::loadLevelFile(original);
    ASSERT_TRUE(level.map);

    Scratch scratch;
    const std::filesystem::path copy = copyWithReferences(original, level, scratch.path());
    const std::filesystem::path json = scratch / "x.tmj";
    const std::filesystem::path tmx = scratch / "y.tmx";
    ASSERT_NO_FATAL_FAILURE(exportMap(copy, "json", json));
    ASSERT_NO_FATAL_FAILURE(exportMap(json, "tmx", tmx));

    content::Level viaJson = content::loadLevelFile(json);
    content::Level viaTmx = content::loadLevelFile(tmx);
    const bool fromJson = original.extension() == ".tmj";
    const std::vector<std::string> built = dumpLevel(level);
    expectSameDump(fromJson ? withoutImageRepeats(built) : built, viaJson, "as built, Tiled's JSON export");
    expectSameDump(withoutImageRepeats(built), viaTmx, "as built, Tiled's TMX export of its JSON export");

    for (content::Level* l : {&level, &viaJson, &viaTmx})
        for (int i = 0; i < kFramesPlayed; ++i) l->scene->step();
    const std::vector<std::string> played = dumpLevel(level);
    expectSameDump(fromJson ? withoutImageRepeats(played) : played, viaJson, "after play, Tiled's JSON export");
    expectSameDump(withoutImageRepeats(played), viaTmx, "after play, Tiled's TMX export of its JSON export");
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, TiledRoundTrip, ::testing::ValuesIn(levelMaps({".tmx", ".tmj"})),
                         [](const ::testing::TestParamInfo<std::string>& info) { return mapTestName(info.param); });

// Tiled itself saves each of our maps byte for byte as levels/tools writes it, so a designer who
// opens one and saves it changes nothing.
class TiledSave : public ::testing::TestWithParam<std::string> {};

TEST_P(TiledSave, WritesTheMapAsItIs) {
    LEDGE_REQUIRE_TOOL("tiled");
    const std::filesystem::path original = levelsDir() / GetParam();
    content::Level level = content::loadLevelFile(original);
    ASSERT_TRUE(level.map);
    Scratch scratch;
    const std::filesystem::path copy = copyWithReferences(original, level, scratch.path());
    const std::filesystem::path saved = scratch / "saved.tmx";
    ASSERT_NO_FATAL_FAILURE(exportMap(copy, "tmx", saved));
    EXPECT_TRUE(test::readFile(saved) == test::readFile(original)) << GetParam() << " is not saved as Tiled saves it";
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, TiledSave, ::testing::ValuesIn(levelMaps({".tmx"})),
                         [](const ::testing::TestParamInfo<std::string>& info) { return mapTestName(info.param); });

} // namespace
} // namespace ledge::tiledtest
