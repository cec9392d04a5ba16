/*
 * Builds a map's level from its folder, runs the layout check on it and turns the problems
 * gathered on the way into ordered lines, counts and a pass or refuse status.
 */
#include "content/LevelCheck.h"

#include "content/LayoutCheck.h"

namespace ledge::content {

CheckResult checkLevel(const std::filesystem::path& path, const CheckOptions& options) {
    CheckResult result;
    std::vector<LevelProblem> problems;
    try {
        const LevelRoot root = levelRoot(path, options.root);
        auto source = std::make_shared<FilesystemSource>(root.folder);
        LevelOptions levelOptions;
        levelOptions.project = root.project;
        const Level level = buildLevelCollecting(source, root.map, levelOptions, problems);
        checkLayout(level, source->displayName(root.map), problems);
    } catch (const LoadError& e) {
        // A throw ends the run early, yet the problems collected before it stay in the list and
        // are still reported.
        problems.push_back({e.file(), e.place(), e.message(), false});
    }
    for (const bool warnings : {false, true})
        for (const LevelProblem& p : problems)
            if (p.warning == warnings) result.lines.push_back(p.line());
    for (const LevelProblem& p : problems) ++(p.warning ? result.warnings : result.errors);
    result.status = result.errors > 0 || (options.strict && result.warnings > 0) ? 1 : 0;
    return result;
}

} // namespace ledge::content
