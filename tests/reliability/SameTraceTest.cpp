// The same trace on every build: this build's `ledge` and the clang -O0 build's (build/clang, made
// by scripts/determinism.sh) play each built-in level's demo script and must write traces with the
// same hash. The clang build is brought up to date first (seconds when it is), so it plays the same
// game code; the test is skipped when there is no such build folder or it does not build.
#include "content/Level.h"
#include "host/TraceHash.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace ledge {
namespace {

namespace fs = std::filesystem;

fs::path clangBuild() {
    if (const char* dir = std::getenv("LEDGE_CLANG_BUILD")) return dir;
    return fs::path(LEDGE_SOURCE_DIR) / "build/clang";
}

bool buildLedge(const fs::path& build) {
    const std::string command = "cmake --build '" + build.string() + "' --target ledge >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string traceHash(const fs::path& program, const std::string& level, const fs::path& trace) {
    const std::string command = "'" + program.string() + "' run '" + level + "' --trace '" + trace.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "failed: " + command;
    std::ifstream in(trace, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    host::TraceHash hash;
    hash.add(bytes.str());
    return hash.hex();
}

TEST(SameTrace, ClangO0BuildWritesTheTracesOfThisBuild) {
    const fs::path self = LEDGE_CLI_PROGRAM;
    const fs::path clang = clangBuild() / "apps/cli/ledge";
    std::error_code error;
    if (self.empty() || !fs::exists(self, error)) GTEST_SKIP() << "this build has no ledge program";
    if (!fs::exists(clangBuild() / "CMakeCache.txt", error))
        GTEST_SKIP() << "no clang build in " << clangBuild() << " (scripts/determinism.sh makes one)";
    if (!buildLedge(clangBuild()) || !fs::exists(clang, error))
        GTEST_SKIP() << "the clang build in " << clangBuild() << " does not build: cmake --build " << clangBuild().string();

    const fs::path scratch = fs::temp_directory_path() / ("ledge-same-trace-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    for (const std::string& level : content::builtinLevelNames()) {
        SCOPED_TRACE(level);
        const std::string mine = traceHash(self, level, scratch / (level + "-self.jsonl"));
        const std::string theirs = traceHash(clang, level, scratch / (level + "-clang.jsonl"));
        EXPECT_EQ(mine.size(), 16u) << mine;
        EXPECT_EQ(mine, theirs);
    }
    fs::remove_all(scratch);
}

} // namespace
} // namespace ledge
