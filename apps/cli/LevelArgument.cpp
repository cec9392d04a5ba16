/*
 * Turns the LEVEL argument into a loaded level and later tells which disk files that level depends
 * on. openLevel tries the argument as empty, as a prefixed built-in name, as an existing path and
 * last as a bare built-in name. Map files are loaded through a RecordingSource, which notes paths
 * as the loader asks for them. levelInputFiles finds that source again through level.files and
 * adds the paths named in the loaded map, so it has to be called after openLevel.
 */
#include "LevelArgument.h"

#include "CliError.h"
#include "content/TiledFiles.h"
#include "files/FileChecks.h"
#include "files/FileError.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

namespace ledge::cli {
namespace {

// The map's folder on disk, noting every file the loader reads or looks for, so that the outputs
// can be kept off all of them (animation data and the next level's map included).
class RecordingSource final : public content::FileSource {
  public:
    explicit RecordingSource(const std::filesystem::path& root) : disk_(root) {}

    std::optional<std::string> read(const std::string& path, std::size_t maxBytes, std::string& why) const override {
        // Noted before the read, so the path is kept even when the read fails.
        note(path);
        return disk_.read(path, maxBytes, why);
    }
    bool exists(const std::string& path) const override {
        note(path);
        return disk_.exists(path);
    }
    std::string whyMissing(const std::string& path) const override { return disk_.whyMissing(path); }
    std::string displayName(const std::string& path) const override { return disk_.displayName(path); }

    const std::filesystem::path& root() const { return disk_.root(); }
    // Gives a copy made under the lock, so the caller can walk it while other calls add paths.
    std::set<std::string> touched() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return touched_;
    }

  private:
    void note(const std::string& path) const {
        // Paths that fail this check are left out, because levelInputFiles joins what is kept here
        // to the root folder.
        if (!content::isSafeRelativePath(path)) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        touched_.insert(path);
    }

    content::FilesystemSource disk_;
    // The recording happens inside const overrides of FileSource, so the set and its lock must be
    // mutable.
    mutable std::mutex mutex_;
    mutable std::set<std::string> touched_;
};

void addPath(std::vector<std::filesystem::path>& out, const std::filesystem::path& root, const std::string& path) {
    // An empty path means that no file is named; joined to the root it would stand for the folder
    // itself.
    if (!path.empty()) out.push_back(root / path);
}

bool isBuiltin(const std::string& name) {
    const std::vector<std::string> builtin = content::builtinLevelNames();
    return std::find(builtin.begin(), builtin.end(), name) != builtin.end();
}

std::string builtinList() {
    std::string list;
    for (const std::string& n : content::builtinLevelNames()) list += (list.empty() ? "" : " ") + n;
    return list;
}

bool startsWithPrefix(const std::string& argument) {
    // With position 0, rfind can match only at the start: "builtin:tour" matches,
    // "maps/builtin:tour" does not.
    return argument.rfind(kBuiltinPrefix, 0) == 0;
}

content::Level loadBuiltin(const std::string& name, const content::LevelOptions& options) {
    if (!isBuiltin(name))
        throw CliError(std::string(kBuiltinPrefix) + name + ": no such built-in level (built-in levels: " +
                       builtinList() + ")");
    return content::loadBuiltinLevel(name, options);
}

} // namespace

// "" gives "tour", "builtin:tour" loses its 8-character prefix and gives "tour", and an existing
// path gives nothing. Any other text comes back unchanged, without a check that such a built-in
// level exists.
std::optional<std::string> builtinLevelName(const std::string& argument) {
    if (argument.empty()) return std::string(kDefaultLevel);
    if (startsWithPrefix(argument)) return argument.substr(std::char_traits<char>::length(kBuiltinPrefix));
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as a file here.
    // openLevel uses the same test, which keeps the two in agreement on what is a map file.
    if (std::filesystem::exists(std::filesystem::symlink_status(argument, error))) return std::nullopt;
    return argument;
}

content::Level openLevel(const std::string& argument, std::uint64_t seed, const std::string& root) {
    content::LevelOptions options;
    options.seed = seed;
    options.root = root;
    if (argument.empty()) return content::loadBuiltinLevel(kDefaultLevel, options);
    // Tested before the disk, so the prefix wins over a file of the same name. builtinLevelName
    // returns a value for every prefixed argument, which is why it can be dereferenced unchecked.
    if (startsWithPrefix(argument)) return loadBuiltin(*builtinLevelName(argument), options);

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(argument, error))) {
        // Only the exact bare name is ambiguous: "./tour" differs from "tour" and goes on as a
        // file.
        if (isBuiltin(argument))
            throw CliError("'" + argument + "' is both a file here and a built-in level: write ./" + argument +
                               " for the file or " + kBuiltinPrefix + argument + " for the built-in level",
                           kExitUsage);
        try {
            files::InputFile readable(argument); // says why a map cannot be read before the loader tries
        } catch (const files::FileError& e) {
            throw CliError(e.what());
        }
        // The map's root folder (a project's, or --root), as loadLevelFile finds it.
        const content::LevelRoot where = content::levelRoot(argument, options.root);
        content::LevelOptions withProject = options;
        withProject.project = where.project;
        return content::loadLevel(std::make_shared<RecordingSource>(where.folder), where.map, withProject);
    }
    if (isBuiltin(argument)) return content::loadBuiltinLevel(argument, options);
    throw CliError(argument + ": no such map file or built-in level (built-in levels: " + builtinList() + ")");
}

host::InputScript demoScriptFor(const std::string& argument) {
    // Nothing here means a map file, which has no demo; a built-in level without demo text also
    // gets an empty script.
    const std::optional<std::string> name = builtinLevelName(argument);
    if (!name) return {};
    const std::string text = content::builtinDemoScript(*name);
    if (text.empty()) return {};
    try {
        return host::parseInputScript(text, *name + ".demo.txt");
    } catch (const host::InputScriptError& e) {
        throw CliError(std::string("the demo script of the built-in level is broken: ") + e.what());
    }
}

std::vector<std::filesystem::path> levelInputFiles(const content::Level& level) {
    std::vector<std::filesystem::path> out;
    // The cast succeeds only for levels opened through RecordingSource; for others, such as
    // built-in ones, the list stays empty.
    const auto* disk = dynamic_cast<const RecordingSource*>(level.files.get());
    if (!disk) return out;
    const std::filesystem::path& root = disk->root();
    // A path noted by the source may be added again below. Repeats do no harm, since the callers
    // only compare outputs against the list.
    for (const std::string& path : disk->touched()) addPath(out, root, path);
    if (!level.nextLevel.empty()) addPath(out, root, level.nextLevel);
    if (!level.map) return out;
    // Pictures are read when the first frame is drawn, after the outputs are opened.
    const content::Map& map = *level.map;
    addPath(out, root, map.path);
    for (const content::MapTileset& mt : map.tilesets) {
        if (!mt.tileset) continue;
        addPath(out, root, mt.tileset->source);
        addPath(out, root, mt.tileset->image.source);
        // In a tileset made of a collection of images, each tile names its own picture besides the
        // tileset's.
        for (const content::Tile& t : mt.tileset->tiles) addPath(out, root, t.image.source);
    }
    for (const content::Layer* layer : content::allLayers(map)) {
        addPath(out, root, layer->image.source);
        for (const content::Object& o : layer->objects) addPath(out, root, o.templatePath);
    }
    return out;
}

} // namespace ledge::cli
