// `ledge soak` end to end: on a level with a hole in its floor the restless player falls out, the
// command exits with its fault status and writes an input script, and `ledge run` with that script
// ends with the player exactly where the soak saw it leave.
#include "content/Level.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "support/TestFiles.h"

namespace ledge {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;
};

Ran run(const std::string& arguments, const fs::path& outFile) {
    const std::string command = "'" + std::string(LEDGE_CLI_PROGRAM) + "' " + arguments + " >'" + outFile.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(outFile);
    std::ostringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// The "(x, y)" after the first " at " that follows `key`: "left the level: at (132.000000, ...)"
// in the soak's message, "final state  Normal at (132, -258)" in the run's summary.
std::string pointAfter(const std::string& text, const std::string& key) {
    const std::size_t keyAt = text.find(key);
    const std::size_t at = keyAt == std::string::npos ? keyAt : text.find(" at ", keyAt);
    if (at == std::string::npos) return "?";
    std::istringstream in(text.substr(at + 4));
    char open = 0, comma = 0;
    double x = 0, y = 0;
    in >> open >> x >> comma >> y;
    std::ostringstream out;
    out << x << ", " << y;
    return out.str();
}

TEST(SoakCommand, AFaultWritesAScriptThatReplaysIt) {
    if (std::string(LEDGE_CLI_PROGRAM).empty()) LEDGE_SKIP_OUTSIDE_CI("this build has no ledge program");
    const fs::path scratch = fs::temp_directory_path() / ("ledge-soak-command-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string level = std::string(LEDGE_RELIABILITY_DATA) + "/levels/pit.tmx";
    const fs::path script = scratch / "pit.txt";

    const Ran soak = run("soak '" + level + "' --frames 20000 --seed 1 --repro '" + script.string() + "'", scratch / "soak.out");
    EXPECT_EQ(soak.status, 3) << soak.out;
    EXPECT_NE(soak.out.find("FAULT after frame"), std::string::npos) << soak.out;
    EXPECT_NE(soak.out.find("the player left the level"), std::string::npos) << soak.out;
    ASSERT_TRUE(fs::exists(script)) << soak.out;

    const Ran replay = run("run '" + level + "' --input '" + script.string() + "' --seed 1", scratch / "run.out");
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_EQ(pointAfter(replay.out, "final state"), pointAfter(soak.out, "left the level")) << soak.out << replay.out;
    fs::remove_all(scratch);
}

TEST(SoakCommand, AHealthyLevelPassesAndExitsZero) {
    if (std::string(LEDGE_CLI_PROGRAM).empty()) LEDGE_SKIP_OUTSIDE_CI("this build has no ledge program");
    const fs::path scratch = fs::temp_directory_path() / ("ledge-soak-healthy-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::vector<std::string> levels = content::builtinLevelNames();
    if (levels.empty()) LEDGE_SKIP_OUTSIDE_CI("no built-in levels");
    const Ran soak = run("soak " + levels.front() + " --frames 3000", scratch / "soak.out");
    EXPECT_EQ(soak.status, 0) << soak.out;
    EXPECT_NE(soak.out.find("result       no faults"), std::string::npos) << soak.out;
    fs::remove_all(scratch);
}

} // namespace
} // namespace ledge
