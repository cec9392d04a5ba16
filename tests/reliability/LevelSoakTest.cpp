// A short soak of every demo level (the built-in ones and the maps in levels/): a few thousand
// frames of restless random play with the scene checked after each. The long runs are
// `ledge soak LEVEL --frames 1000000`.
#include "content/Level.h"
#include "host/Soak.h"
#include "platform/Scene.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include "support/TestFiles.h"

namespace ledge {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFrames = 4000;

void soak(content::Level level, std::uint64_t seed) {
    ASSERT_TRUE(level.scene);
    host::SoakOptions options;
    options.frames = kFrames;
    if (!level.map || !level.map->infinite) options.levelSize = level.worldSize; // an infinite map may start left of 0
    const host::SoakReport report = host::runSoak(*level.scene, host::restlessPlayer(seed, kFrames), options);
    ASSERT_FALSE(report.violation) << "after frame " << report.violation->frame << ": " << report.violation->what;
    EXPECT_EQ(report.frames, kFrames);
}

content::LevelOptions seeded(std::uint64_t seed) {
    content::LevelOptions options;
    options.seed = seed;
    return options;
}

TEST(LevelSoak, EveryBuiltinLevelSurvivesRestlessPlay) {
    const std::vector<std::string> names = content::builtinLevelNames();
    if (names.empty()) LEDGE_SKIP_OUTSIDE_CI("no built-in levels in this build");
    for (const std::string& name : names)
        for (const std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            soak(content::loadBuiltinLevel(name, seeded(seed)), seed);
        }
}

TEST(LevelSoak, EveryMapInTheLevelsFolderSurvivesRestlessPlay) {
    const fs::path folder = fs::path(LEDGE_SOURCE_DIR) / "levels";
    std::vector<fs::path> maps;
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tmx" || entry.path().extension() == ".tmj") maps.push_back(entry.path());
    if (maps.empty()) LEDGE_SKIP_OUTSIDE_CI("no maps in " << folder);
    std::sort(maps.begin(), maps.end());
    for (const fs::path& map : maps) {
        SCOPED_TRACE(map.filename().string());
        soak(content::loadLevelFile(map, seeded(3)), 3);
    }
}

} // namespace
} // namespace ledge
