#pragma once
// The LEVEL argument shared by the sub-commands: a Tiled map file, the name of a built-in level
// ("tour", or "builtin:tour" when a file of that name is in the folder), or nothing for the
// built-in demo level.
#include "content/Level.h"
#include "host/InputScript.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ledge::cli {

inline constexpr const char* kDefaultLevel = "tour";
// Names a built-in level even when a file of that name is in the working folder.
inline constexpr const char* kBuiltinPrefix = "builtin:";

// Loads the level; throws CliError (no such file or level, a file that cannot be read, a name that
// is both a file and a built-in level) or content::LoadError (bad map). `root`: see
// content::levelRoot (map files only).
content::Level openLevel(const std::string& argument, std::uint64_t seed, const std::string& root = {});

// The built-in level the argument names ("" names the default), or nothing for a map file.
std::optional<std::string> builtinLevelName(const std::string& argument);

// The demo input script that comes with a built-in level; empty for map files.
host::InputScript demoScriptFor(const std::string& argument);

// Every file on disk the level reads or names: the map, its tilesets, templates and images, the
// animation data, the map a door leads to (NextLevel), so that no output lands on one of them.
// Empty for built-in levels.
std::vector<std::filesystem::path> levelInputFiles(const content::Level& level);

} // namespace ledge::cli
