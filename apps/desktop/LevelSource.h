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
#include <vector>

namespace ledge::play {

struct LevelSource {
    std::filesystem::path file;                  // a map file on disk, or empty
    std::filesystem::path root;                  // with `file`: --root (see content::levelRoot), or empty
    std::string builtin;                         // a built-in level's name, or empty
    std::shared_ptr<content::FileSource> files;  // with `path`: a map inside these files
    std::string path;
    // With `file`: the files on disk the map refers to (tilesets, pictures, templates, animation
    // data) as of its last good load, watched along with the map.
    std::vector<std::filesystem::path> watched;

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

// Remembers the files on disk that `level`, loaded from `source`, refers to: a change to a
// tileset, a picture or a template then reloads the level as a change to the map does.
void watchReferences(LevelSource& source, const content::Level& level);

// A watched file and its last modification time (none: missing or unreadable).
struct FileStamp {
    std::filesystem::path file;
    std::optional<std::filesystem::file_time_type> time;
    bool operator==(const FileStamp&) const = default;
};

// The map file, then every watched file, with their times; empty for levels not on disk.
std::vector<FileStamp> fileStamps(const LevelSource& source);

// The first file whose stamp differs between the two lists; empty when they agree.
std::filesystem::path changedFile(const std::vector<FileStamp>& before, const std::vector<FileStamp>& now);

} // namespace ledge::play
