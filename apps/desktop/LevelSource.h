#pragma once
// Which level the window plays: a Tiled map file on disk (watched for changes), a built-in level,
// or a map inside another level's files (where a door of a built-in level leads).
#include "content/Level.h"
#include "content/TiledFiles.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ledge::play {

struct LevelSource {
    std::filesystem::path file;                  // a map file on disk, or empty
    std::string builtin;                         // a built-in level's name, or empty
    std::shared_ptr<content::FileSource> files;  // with `path`: a map inside these files
    std::string path;

    // The file's path, the level's name or the map's path, for messages.
    std::string describe() const;
};

// The LEVEL argument: an existing file, else a built-in level's name; empty means the demo level
// "tour". Throws std::runtime_error naming the argument when it is neither.
LevelSource levelSourceFor(const std::string& argument);

// Where a door of `level` (loaded from `current`) leads: the map's NextLevel, a path in the
// level's files; nothing when the map has none. A map on disk leads to a file on disk, so the
// next level is watched for changes too.
std::optional<LevelSource> nextLevelSource(const LevelSource& current, const content::Level& level);

// Builds the level; throws (content::LoadError and others) with a message naming the file.
content::Level loadLevel(const LevelSource& source, std::uint64_t seed);

// The file's last modification time; nothing for levels not on disk or a file that cannot be read.
std::optional<std::filesystem::file_time_type> modificationTime(const LevelSource& source);

} // namespace ledge::play
