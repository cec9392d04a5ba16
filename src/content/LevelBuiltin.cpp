// The built-in levels: the embedded files served from memory, so the program plays its tour from
// any folder.
#include <string>

#include "content/LevelBuiltin.h"

#include "content/Level.h"
#include "content/LevelBuiltinData.h"

namespace ledge::content {

namespace {

// The built-in levels in play order, with the names a player sees. The runners' default level
// is the tour wherever it stands here.
struct Entry {
    const char* name;
    const char* title;
};
const Entry kLevels[] = {
    {"steps", "First Steps"},
    {"walls", "Between Walls"},
    {"dash", "Quick Feet"},
    {"climb", "Ladders and Ledges"},
    {"rides", "Moving Ground"},
    {"hunt", "Sword and Bow"},
    {"tour", "The Tour"},
    {"second", "Up to the Guard"},
    {"summit", "The Summit"},
};

const builtin::File* findFile(std::string_view path) {
    for (std::size_t i = 0; i < builtin::kFileCount; ++i)
        if (path == builtin::kFiles[i].path) return &builtin::kFiles[i];
    return nullptr;
}

} // namespace

std::shared_ptr<FileSource> builtinLevelFiles() {
    static const std::shared_ptr<MemorySource> files = [] {
        auto source = std::make_shared<MemorySource>();
        for (std::size_t i = 0; i < builtin::kFileCount; ++i) {
            const builtin::File& f = builtin::kFiles[i];
            source->add(f.path, std::string(reinterpret_cast<const char*>(f.bytes), f.size));
        }
        return source;
    }();
    return files;
}

std::vector<BuiltinLevel> builtinLevels() {
    std::vector<BuiltinLevel> levels;
    for (const Entry& e : kLevels)
        if (findFile(std::string(e.name) + ".tmx")) levels.push_back({e.name, e.title});
    return levels;
}

std::vector<std::string> builtinLevelNames() {
    std::vector<std::string> names;
    for (const BuiltinLevel& level : builtinLevels()) names.push_back(level.name);
    return names;
}

Level loadBuiltinLevel(std::string_view name, const LevelOptions& options) {
    const std::string path = std::string(name) + ".tmx";
    if (!findFile(path)) throw LoadError(std::string(name), "", "no built-in level of that name");
    Level level = loadLevel(builtinLevelFiles(), path, options);
    level.name = std::string(name);
    return level;
}

std::string builtinDemoScript(std::string_view name) {
    const builtin::File* f = findFile(std::string(name) + ".demo.txt");
    return f ? std::string(reinterpret_cast<const char*>(f->bytes), f->size) : std::string();
}

} // namespace ledge::content
