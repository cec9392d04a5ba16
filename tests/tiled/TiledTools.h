#pragma once
// Runs the real Tiled tools through scripts/tiled-headless.sh (offscreen Qt, throwaway HOME), and
// scratch folders to run them in.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/TiledModel.h"
#include "support/TestFiles.h"

namespace ledge::tiledtest {

// The repository root: $LEDGE_SOURCE_DIR, or the folder this program was configured from.
std::filesystem::path sourceDir();
std::filesystem::path levelsDir();
// The file names of the maps in levels/ with one of these extensions (".tmx", ".tmj"), sorted.
std::vector<std::string> levelMaps(const std::vector<std::string>& extensions);
// A test name for a map file: "tour.tmx" -> "tour_tmx".
std::string mapTestName(const std::string& file);

struct ToolRun {
    int status = -1;    // exit status; 127: not installed
    std::string output; // stdout and stderr together
    bool ok() const { return status == 0; }
};

// Runs `tool` ("tiled" or "tmxrasterizer") with `arguments` through the headless script.
ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments);

// Why `tool` cannot be used here ("" when it starts), checked once per program run.
const std::string& whyUnavailable(const std::string& tool);

using Scratch = test::ScratchFolder;

using content::referencedFiles;

} // namespace ledge::tiledtest

// Skips the current test when the tool cannot start, naming the reason; fails instead under CI
// (CI set), which installs the tools.
#define LEDGE_REQUIRE_TOOL(tool)                                                                    \
    do {                                                                                           \
        if (const std::string& why_ = ::ledge::tiledtest::whyUnavailable(tool); !why_.empty()) {   \
            if (std::getenv("CI")) GTEST_FAIL() << why_;                                           \
            GTEST_SKIP() << why_;                                                                  \
        }                                                                                          \
    } while (false)
