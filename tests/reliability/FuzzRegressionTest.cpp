// Inputs the fuzzers found, kept so the faults stay fixed. Each map or level bundle
// (fuzz/FileBundle.h, read as its fuzzer reads it) must fail with a LoadError naming a file; each
// input script must either fail with an InputScriptError or write back to the same frames.
#include "FileBundle.h"
#include "content/Level.h"
#include "content/TiledLoader.h"
#include "host/InputScript.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace ledge {
namespace {

namespace fs = std::filesystem;

// The files of data/<folder>, sorted; none when the folder does not exist (nothing found yet).
std::vector<fs::path> filesIn(const char* folder) {
    std::vector<fs::path> out;
    const fs::path dir = fs::path(LEDGE_RELIABILITY_DATA) / folder;
    std::error_code error;
    if (!fs::is_directory(dir, error)) return out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

using test::readFile;

TEST(FuzzRegression, MapBundlesFailWithALoadError) {
    for (const fs::path& path : filesIn("map")) {
        SCOPED_TRACE(path.filename().string());
        const auto files = fuzz::splitBundle(readFile(path));
        const fuzz::BundleSource source(files, false);
        content::LoadOptions options;
        options.requireImages = false;
        try {
            std::optional<content::Project> project;
            if (source.exists("project.tiled-project")) {
                project = content::loadProject(source, "project.tiled-project");
                options.project = &*project;
            }
            content::loadMap(source, files.front().name, options);
            ADD_FAILURE() << "loaded without an error";
        } catch (const content::LoadError& e) {
            EXPECT_FALSE(e.file().empty()) << e.what();
            EXPECT_FALSE(e.message().empty()) << e.what();
        }
    }
}

TEST(FuzzRegression, LevelBundlesFailWithALoadError) {
    for (const fs::path& path : filesIn("level")) {
        SCOPED_TRACE(path.filename().string());
        const auto files = fuzz::splitBundle(readFile(path));
        try {
            content::loadLevel(std::make_shared<fuzz::BundleSource>(files, true), files.front().name);
            ADD_FAILURE() << "loaded without an error";
        } catch (const content::LoadError& e) {
            EXPECT_FALSE(e.file().empty()) << e.what();
            EXPECT_FALSE(e.place().empty()) << e.what();
        }
    }
}

TEST(FuzzRegression, InputScriptsFailCleanlyOrRoundTrip) {
    for (const fs::path& path : filesIn("input_script")) {
        SCOPED_TRACE(path.filename().string());
        host::InputScript script;
        try {
            script = host::parseInputScript(readFile(path), path.filename().string());
        } catch (const host::InputScriptError& e) {
            EXPECT_GT(e.line(), 0) << e.what();
            continue;
        }
        EXPECT_EQ(host::parseInputScript(host::writeInputScript(script), "written"), script);
    }
}

} // namespace
} // namespace ledge
