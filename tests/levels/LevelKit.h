#pragma once
// Helpers for the level tests: fixture paths, small maps written inline, and lookups.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/Level.h"
#include "content/TiledFiles.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "support/TestFiles.h"

namespace ledge::test {

inline std::filesystem::path levelsTestData() { return LEDGE_LEVELS_TEST_DATA; }

// The repository's levels/ folder.
inline std::filesystem::path repoLevels() {
    const char* root = std::getenv("LEDGE_SOURCE_DIR");
    return std::filesystem::path(root ? root : LEDGE_LEVELS_TEST_DATA "/../../..") / "levels";
}

inline GameObject& named(const content::Level& level, std::string_view name) {
    GameObject* o = level.scene->findObject(name);
    if (!o) throw std::runtime_error("no object called " + std::string(name));
    return *o;
}

// An orthogonal TMX map of w x h 16-pixel tiles with the given layers (XML elements) and map
// properties (<property> elements), using the fixture tileset tiles.tsx (firstgid 1).
std::string tmxMap(int w, int h, const std::string& layers, const std::string& mapProperties = {});

// A memory source holding the fixture tileset and picture plus `map` as "map.tmx".
std::shared_ptr<content::MemorySource> sourceWith(const std::string& map);

// Loads `map` (as "map.tmx" beside the fixture tileset).
content::Level loadInline(const std::string& map);

// An object group with the given <object> elements.
std::string objectLayer(const std::string& objects, const std::string& name = "Objects", int id = 2);

// A CSV tile layer of w x h cells, all `gid` along the bottom row.
std::string floorLayer(int w, int h, int gid = 1, const std::string& properties = {});

// Copies the fixture tileset and its picture into `folder`.
void addFixtureTileset(const ScratchFolder& folder);

// Writes the Tiled project for designers into `folder` as `ledge export-tiled-project` does (its
// templates' pictures drawn by the renderer) and returns the files' paths.
std::vector<std::filesystem::path> exportProject(const std::filesystem::path& folder);

// True when a line of the scene's log reports a missing reference or component.
bool isMissingReferenceLine(const std::string& line);

} // namespace ledge::test
