#pragma once
// A running level built from a Tiled map: the scene with every object made by its prefab, and what
// the renderer needs to draw the tile layers. Tiled's y grows downward and ours upward; the one
// conversion happens in the loader (world y = map height in pixels - Tiled y), so everything here
// is in world units with y up.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/TiledFiles.h"
#include "content/TiledModel.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge::content {

// A tile layer to draw, in draw order (bottom first).
struct TileLayerView {
    std::string name;
    std::int32_t width = 0, height = 0; // in cells
    Vec2 cellSize{16.0f, 16.0f};
    Vec2 origin;                 // world position of the bottom-left corner of cell (0, 0)
    std::vector<TileRef> cells;  // row-major; row 0 is the BOTTOM row (already flipped from Tiled)
    float opacity = 1.0f;
    bool visible = true;
    Vec2 parallax{1.0f, 1.0f};
};

struct Level {
    std::string name;                   // file name, or the built-in level's name
    std::shared_ptr<FileSource> files;  // where the map's images are read from
    std::shared_ptr<const Map> map;     // the Tiled model (tilesets and their images)
    std::unique_ptr<Scene> scene;
    std::vector<TileLayerView> tileLayers;
    Vec2 worldSize;                     // map size in world units
    std::vector<std::string> warnings;  // level data that loads but plays wrongly
    std::string nextLevel;              // map a door leads to (map property "NextLevel"), if any
};

struct LevelOptions {
    std::uint64_t seed = 1; // the scene's random generator
};

// Loads a map file and builds its level. Throws LoadError naming the file and the place.
Level loadLevelFile(const std::filesystem::path& file, const LevelOptions& options = {});
// Builds a level from a map in any file source.
Level loadLevel(std::shared_ptr<FileSource> files, const std::string& path, const LevelOptions& options = {});
// The levels built into the program ("tour" is the default), usable from any folder.
std::vector<std::string> builtinLevelNames();
Level loadBuiltinLevel(std::string_view name = "tour", const LevelOptions& options = {});

} // namespace ledge::content
