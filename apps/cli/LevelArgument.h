#pragma once
// The LEVEL argument shared by the sub-commands: a Tiled map file, the name of a built-in level,
// or nothing for the built-in demo level.
#include "content/Level.h"
#include "host/InputScript.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ledge::cli {

inline constexpr const char* kDefaultLevel = "tour";

// Loads the level; throws CliError (no such file or level) or content::LoadError (bad map).
// `root`: see content::levelRoot (map files only).
content::Level openLevel(const std::string& argument, std::uint64_t seed, const std::string& root = {});

// The built-in level the argument names ("" names the default), or nothing for a map file.
std::optional<std::string> builtinLevelName(const std::string& argument);

// The demo input script that comes with a built-in level; empty for map files.
host::InputScript demoScriptFor(const std::string& argument);

// Files on disk the level was read from (the map, its tilesets, templates and images), so that no
// output lands on one of them. Empty for built-in levels.
std::vector<std::filesystem::path> levelInputFiles(const content::Level& level);

} // namespace ledge::cli
