#include "content/LevelCheck.h"

#include "content/PictureCheck.h"

#include <fstream>
#include <system_error>

namespace ledge::content {

CheckResult checkLevel(const std::filesystem::path& path) {
    CheckResult result;
    std::error_code ec;
    // A file that cannot be opened at all is a different answer from a map with faults in it.
    if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary)) {
        result.status = 2;
        result.lines.push_back(path.string() + ": cannot be read");
        return result;
    }
    std::vector<LevelProblem> problems;
    try {
        const std::filesystem::path folder = path.parent_path();
        auto source = std::make_shared<FilesystemSource>(folder.empty() ? std::filesystem::path(".") : folder);
        const Level level = buildLevelCollecting(source, path.filename().string(), {}, problems);
        if (level.map) checkPictures(*level.map, *source, problems);
    } catch (const LoadError& e) {
        problems.push_back({e.file(), e.place(), e.message(), false});
    }
    for (const LevelProblem& p : problems) result.lines.push_back(p.line());
    result.status = problems.empty() ? 0 : 1;
    return result;
}

} // namespace ledge::content
