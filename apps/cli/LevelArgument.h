#pragma once
// The LEVEL argument shared by the sub-commands: a Tiled map file, the name of a built-in level,
// or nothing for the built-in demo level.
#include "content/Level.h"
#include "host/InputScript.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ledge::cli {

inline constexpr const char* kDefaultLevel = "tour";

// Loads the level; throws CliError (no such file or level) or content::LoadError (bad map).
content::Level openLevel(const std::string& argument, std::uint64_t seed);

// The demo input script that comes with a built-in level; empty for other levels.
host::InputScript demoScriptFor(const content::Level& level);

// Files on disk the level was read from (the map, its tilesets, templates and images), so that no
// output lands on one of them. Empty for built-in levels.
std::vector<std::filesystem::path> levelInputFiles(const content::Level& level);

} // namespace ledge::cli
