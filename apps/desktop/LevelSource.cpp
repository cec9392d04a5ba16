/*
 * Turns a level argument or a door into a LevelSource, builds the level from it, and tells when
 * its files on disk change. loadLevel reads a source in the order `file`, `builtin`, then `files`
 * with `path`, so the first one set decides. After a load, Game calls watchReferences and then
 * takes fileStamps as its baseline, which changedFile compares with later stamps.
 */
#include "LevelSource.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace ledge::play {
namespace {

bool isBuiltinName(const std::string& name) {
    const std::vector<std::string> names = content::builtinLevelNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string builtinNameList() {
    std::string list;
    for (const std::string& name : content::builtinLevelNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

} // namespace

std::string LevelSource::describe() const {
    if (!file.empty()) return file.string();
    if (!builtin.empty()) return builtin;
    return files ? files->displayName(path) : path;
}

LevelSource levelSourceFor(const std::string& argument) {
    LevelSource source;
    if (argument.empty()) {
        source.builtin = "tour";
        return source;
    }
    std::error_code error;
    // A file on disk wins over a built-in level: with a file called `tour` in the working folder,
    // `tour` plays that file. The error_code overloads return false on failure instead of
    // throwing, so the argument is then tried as a name.
    if (std::filesystem::exists(argument, error)) {
        if (std::filesystem::is_directory(argument, error))
            throw std::runtime_error(argument + ": is a folder, not a map file");
        source.file = argument;
        return source;
    }
    if (!isBuiltinName(argument))
        throw std::runtime_error(argument + ": no such map file or built-in level (built-in levels: " +
                                 builtinNameList() + ")");
    source.builtin = argument;
    return source;
}

std::optional<LevelSource> nextLevelSource(const LevelSource& current, const content::Level& level) {
    if (level.nextLevel.empty()) return std::nullopt;
    LevelSource next;
    // Null when the level's files are not a disk folder; the door then leads to a path inside the
    // same shared files.
    const auto* disk = dynamic_cast<const content::FilesystemSource*>(level.files.get());
    if (!current.file.empty() && disk) {
        next.file = disk->root() / level.nextLevel;
        next.root = current.root;
        return next;
    }
    next.files = level.files;
    next.path = level.nextLevel;
    return next;
}

content::Level loadLevel(const LevelSource& source, std::uint64_t seed) {
    content::LevelOptions options;
    options.seed = seed;
    options.root = source.root;
    if (!source.file.empty()) return content::loadLevelFile(source.file, options);
    if (!source.builtin.empty()) return content::loadBuiltinLevel(source.builtin, options);
    if (!source.files) throw std::runtime_error(source.path + ": no files to load the level from");
    return content::loadLevel(source.files, source.path, options);
}

void watchReferences(LevelSource& source, const content::Level& level) {
    // Cleared before the early return, so no list from an earlier load stays behind.
    source.watched.clear();
    const auto* disk = dynamic_cast<const content::FilesystemSource*>(level.files.get());
    if (source.file.empty() || !disk || !level.map) return;
    for (const std::string& file : content::referencedFiles(*level.map)) source.watched.push_back(disk->root() / file);
}

std::vector<FileStamp> fileStamps(const LevelSource& source) {
    std::vector<FileStamp> stamps;
    if (source.file.empty()) return stamps;
    const auto stamp = [&](const std::filesystem::path& file) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(file, error);
        // An unreadable file still gets a stamp, without a time, so positions in the list hold and
        // watchFile can wait for it.
        stamps.push_back({file, error ? std::nullopt : std::optional(time)});
    };
    stamp(source.file);
    for (const std::filesystem::path& file : source.watched) stamp(file);
    return stamps;
}

std::filesystem::path changedFile(const std::vector<FileStamp>& before, const std::vector<FileStamp>& now) {
    // Stamps are compared by position, and any different time counts, even an older one. With {a,
    // b} before and {a} now, the loop finds nothing and b is returned below.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (i >= before.size() || before[i] != now[i]) return now[i].file;
    if (before.size() > now.size()) return before[now.size()].file;
    return {};
}

} // namespace ledge::play
