/*
 * Builds a shell command around the headless script, runs it and turns the outcome into a ToolRun.
 * Both the script and the levels folder are found from sourceDir(), so one environment variable
 * redirects everything. whyUnavailable() probes a tool through the same runTool() path that tests
 * use and keeps the answer for the rest of the process.
 */
#include "TiledTools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace ledge::tiledtest {
namespace {

// Single quotes keep every character but the quote itself; a quote is closed, escaped, reopened.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

} // namespace

std::filesystem::path sourceDir() {
    if (const char* root = std::getenv("LEDGE_SOURCE_DIR"); root && *root) return root;
    return LEDGE_DEFAULT_SOURCE_DIR;
}

std::filesystem::path levelsDir() { return sourceDir() / "levels"; }

// A levels folder that cannot be opened gives an empty list instead of an exception. Sorting is
// needed because directory iteration has no defined order.
std::vector<std::string> levelMaps(const std::vector<std::string>& extensions) {
    std::vector<std::string> maps;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(levelsDir(), error))
        if (std::find(extensions.begin(), extensions.end(), entry.path().extension().string()) != extensions.end())
            maps.push_back(entry.path().filename().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

std::string mapTestName(const std::string& file) {
    std::string name = file;
    std::replace(name.begin(), name.end(), '.', '_');
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("ledge-tiled-run-" + std::to_string(::getpid()) + ".log");
    std::string command = shellQuoted((sourceDir() / "scripts" / "tiled-headless.sh").string()) + " " + tool;
    for (const std::string& a : arguments) command += " " + shellQuoted(a);
    command += " >" + shellQuoted(log.string()) + " 2>&1 </dev/null";
    // system() waits for the shell, so the log is complete when it is read below.
    const int raw = std::system(command.c_str());
    ToolRun run;
    // Exit code 3 stays 3, death by signal 9 becomes 137 as shells report it, and -1 means no
    // shell was started.
    run.status = raw == -1 ? -1 : (WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
    run.output = test::readFile(log);
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    return run;
}

const std::string& whyUnavailable(const std::string& tool) {
    static std::map<std::string, std::string> reasons;
    if (auto it = reasons.find(tool); it != reasons.end()) return it->second;
    std::string why;
    if (!std::filesystem::exists(sourceDir() / "scripts" / "tiled-headless.sh")) {
        why = "scripts/tiled-headless.sh not found under " + sourceDir().string() + " (set LEDGE_SOURCE_DIR)";
    } else {
        const ToolRun run = runTool(tool, {"--version"});
        if (run.status == 127) why = tool + " is not installed (Debian package: tiled)";
        else if (!run.ok())
            why = tool + " cannot start (exit " + std::to_string(run.status) + "): " + run.output;
    }
    // An empty reason is cached too. Map nodes do not move, so returned references survive later
    // insertions.
    return reasons.emplace(tool, why).first->second;
}


} // namespace ledge::tiledtest
