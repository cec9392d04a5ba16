#pragma once
// Checking a level without running it: every problem the builder finds (unknown class, unknown or
// mistyped property, dangling reference, bad event list, unsupported orientation or encoding,
// layer number out of range; a picture that is no PNG or too large, see PictureCheck.h) and every
// warning about data that plays or draws wrongly (an actor whose own layer is in its solid_layer,
// a particle template that never expires, a manager without TileSize or LevelSpawnPoint, a
// character without a starting Facing, a missing required reference, an atlas of another size
// than its tileset declares).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/Level.h"

namespace ledge::content {

struct LevelProblem {
    std::string file;
    std::string place; // "layer 'Objects' > object 'hero' (id 3) > property 'MaxRun'"; may be empty
    std::string message;
    bool warning = false; // loads, but plays wrongly
    // "file: place: message" ("file: place: warning: message" for warnings).
    std::string line() const;
};

struct CheckOptions {
    std::filesystem::path root; // see levelRoot; empty: found from the map
    bool strict = false;        // warnings refuse the map too
};

struct CheckResult {
    int status = 0;                 // 0 the map loads (it may have warnings), 1 it is refused
    std::vector<std::string> lines; // every error, then every warning, each in the order found
    std::size_t errors = 0, warnings = 0;
};

// Loads the map at `path` and builds its level without stepping it, collecting every problem.
CheckResult checkLevel(const std::filesystem::path& path, const CheckOptions& options = {});

// The builder behind loadLevel, collecting problems instead of throwing at the first one. The
// level it returns is complete only when no problem is an error.
Level buildLevelCollecting(std::shared_ptr<FileSource> files, const std::string& path, const LevelOptions& options,
                           std::vector<LevelProblem>& problems);

} // namespace ledge::content
