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
    const auto* disk = dynamic_cast<const content::FilesystemSource*>(level.files.get());
    if (!current.file.empty() && disk) {
        next.file = disk->root() / level.nextLevel;
        return next;
    }
    next.files = level.files;
    next.path = level.nextLevel;
    return next;
}

content::Level loadLevel(const LevelSource& source, std::uint64_t seed) {
    content::LevelOptions options;
    options.seed = seed;
    if (!source.file.empty()) return content::loadLevelFile(source.file, options);
    if (!source.builtin.empty()) return content::loadBuiltinLevel(source.builtin, options);
    if (!source.files) throw std::runtime_error(source.path + ": no files to load the level from");
    return content::loadLevel(source.files, source.path, options);
}

std::optional<std::filesystem::file_time_type> modificationTime(const LevelSource& source) {
    if (source.file.empty()) return std::nullopt;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(source.file, error);
    if (error) return std::nullopt;
    return time;
}

} // namespace ledge::play
