// A short soak of every built-in level: a few thousand frames of restless random play with the
// scene checked after each (the long runs are `ledge soak LEVEL --frames 1000000`).
#include "content/Level.h"
#include "host/Soak.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

namespace ledge {
namespace {

TEST(LevelSoak, EveryBuiltinLevelSurvivesRestlessPlay) {
    const std::vector<std::string> names = content::builtinLevelNames();
    if (names.empty()) GTEST_SKIP() << "no built-in levels in this build";
    for (const std::string& name : names) {
        for (const std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            content::LevelOptions levelOptions;
            levelOptions.seed = seed;
            content::Level level = content::loadBuiltinLevel(name, levelOptions);
            ASSERT_TRUE(level.scene);
            host::SoakOptions options;
            options.frames = 4000;
            const host::SoakReport report =
                host::runSoak(*level.scene, host::restlessPlayer(seed, options.frames), options);
            ASSERT_FALSE(report.violation) << "after frame " << report.violation->frame << ": " << report.violation->what;
            EXPECT_EQ(report.frames, options.frames);
        }
    }
}

} // namespace
} // namespace ledge
