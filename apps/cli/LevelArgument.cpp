#include "LevelArgument.h"

#include "CliError.h"
#include "content/TiledFiles.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace ledge::cli {
namespace {

void addPath(std::vector<std::filesystem::path>& out, const std::filesystem::path& root, const std::string& path) {
    if (!path.empty()) out.push_back(root / path);
}

} // namespace

std::optional<std::string> builtinLevelName(const std::string& argument) {
    if (argument.empty()) return std::string(kDefaultLevel);
    std::error_code error;
    if (std::filesystem::exists(argument, error)) return std::nullopt;
    return argument;
}

content::Level openLevel(const std::string& argument, std::uint64_t seed, const std::string& root) {
    content::LevelOptions options;
    options.seed = seed;
    options.root = root;
    if (argument.empty()) return content::loadBuiltinLevel(kDefaultLevel, options);

    std::error_code error;
    if (std::filesystem::exists(argument, error)) {
        if (std::filesystem::is_directory(argument, error))
            throw CliError(argument + ": is a folder, not a map file");
        return content::loadLevelFile(argument, options);
    }
    const std::vector<std::string> builtin = content::builtinLevelNames();
    if (std::find(builtin.begin(), builtin.end(), argument) != builtin.end())
        return content::loadBuiltinLevel(argument, options);

    std::string message = argument;
    message += ": no such map file or built-in level (built-in levels:";
    for (const std::string& n : builtin) {
        message += ' ';
        message += n;
    }
    message += ')';
    throw CliError(message);
}

host::InputScript demoScriptFor(const std::string& argument) {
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
    const auto* disk = dynamic_cast<const content::FilesystemSource*>(level.files.get());
    if (!disk || !level.map) return out;
    const std::filesystem::path& root = disk->root();
    const content::Map& map = *level.map;
    addPath(out, root, map.path);
    for (const content::MapTileset& mt : map.tilesets) {
        if (!mt.tileset) continue;
        addPath(out, root, mt.tileset->source);
        addPath(out, root, mt.tileset->image.source);
        for (const content::Tile& t : mt.tileset->tiles) addPath(out, root, t.image.source);
    }
    for (const content::Layer* layer : content::allLayers(map)) {
        addPath(out, root, layer->image.source);
        for (const content::Object& o : layer->objects) addPath(out, root, o.templatePath);
    }
    return out;
}

} // namespace ledge::cli
