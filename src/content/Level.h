#pragma once
// A running level built from a Tiled map: the scene with every object made by its prefab, and what
// the renderer needs to draw the tile and image layers.
//
// Coordinates. Tiled's y grows downward and ours upward; the one conversion happens in the level
// builder (Level.cpp, `worldPoint`): world x = Tiled x, world y = H - Tiled y, where H is the map's
// height in pixels (height x tile height; for infinite maps the bottom edge of the lowest chunk).
// Layer offsets (of the layer and its groups) are added before the flip. An object's drawn
// rotation (Tiled: degrees clockwise about its top-left corner) becomes the same turn
// counter-clockwise about its centre. Everything here is in world units with y up.
//
// Map data the builder reads (all names exact):
// - Tile layers: property `collision_layer` (a layer name or number; "" or "None": no collision)
//   makes the layer's cells one TilemapCollider on that collision layer. A tile of a tileset may
//   carry its own `collision_layer`, which wins over the layer's; cells are grouped into one
//   collider per (tile layer, collision layer). Cell (0, 0) of a collider is its bottom-left cell.
// - Tile and image layers: property `foreground` (bool) draws the layer over the sprites (under
//   the overlays) instead of under them.
// - Object layers: property `isTemplate` (bool) makes every object on it a template. Group
//   layers pass `collision_layer`, `foreground` and `isTemplate` down to their children.
// - Objects: the Tiled class (`type` in 1.8, `class` in 1.9+; for a tile object without one, the
//   tile's class) names the prefab (Prefab.h); an object without a class is a plain marker object
//   (a target for references). Every custom property must be a field of one of the prefab's
//   components (FieldRegistry.h), bare ("MaxRun") or qualified ("Health.maxHealth").
// - Map properties: `layer.<Name>` (int) adds or renames a collision layer name; `animations`
//   (file) names the animation data (AnimationData.h); `NextLevel` (file) is the map a door leads
//   to; every other map property is a field of the game manager or of the camera.
// A map without a GameManager, a PixelCameraController or (when it has a player) a UIHealthBar
// gets a default one; a manager without a LevelSpawnPoint gets one where the first SpawnPoint
// object is, or else where the player starts.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/TiledFiles.h"
#include "content/TiledModel.h"
#include "platform/Color.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge::content {

// A tile layer to draw, in draw order (bottom first). Opacity, visibility and tint are the
// layer's as Tiled shows it: those of its enclosing groups are already folded in.
struct TileLayerView {
    std::string name;
    std::int32_t width = 0, height = 0; // in cells
    Vec2 cellSize{16.0f, 16.0f};
    Vec2 origin;                 // world position of the bottom-left corner of cell (0, 0)
    std::vector<TileRef> cells;  // row-major; row 0 is the BOTTOM row (already flipped from Tiled)
    float opacity = 1.0f;        // the layer's times every enclosing group's
    bool visible = true;         // the layer and every enclosing group are visible
    ledge::Color tint;           // multiplies the tiles' colours (white: none); groups' multiplied in
    Vec2 parallax{1.0f, 1.0f};
    bool foreground = false;     // drawn over the sprites instead of under them
};

// An image layer to draw: one picture (repeated along an axis when asked), between the tile
// layers it lies between in the map. Opacity, visibility, tint and parallax are folded in from the
// enclosing groups as for tile layers.
struct ImageLayerView {
    std::string name;
    Image image;                 // the map's image (path in the level's files, colour key)
    Vec2 topLeft;                // world position of the picture's top-left corner
    float opacity = 1.0f;
    bool visible = true;
    ledge::Color tint;
    Vec2 parallax{1.0f, 1.0f};
    bool repeatX = false, repeatY = false;
    bool foreground = false;
    std::size_t tileLayersBelow = 0; // drawn after this many of the level's tile layers
};

// An object of the map as the level built it: the map object it came from and the components its
// properties reach, so a tool can list and edit an object's fields and save them into the map.
struct PlacedObject {
    std::uint32_t mapId = 0;    // the Tiled object's id
    std::string className;      // its class (prefab); "" for decoration
    std::string templatePath;   // the template it came from, root-relative; "" for none
    std::string place;          // where it is in the map, as messages name it
    Ref<GameObject> root;
    struct Part {
        std::string type; // the registry's name of the component ("Player", "Health", "GameObject")
        Ref<GameObject> object;
        Component* component = nullptr; // nullptr for "GameObject"; valid while `object` is
    };
    std::vector<Part> parts; // searched in order for a property's field, as the loader does
};

struct Level {
    std::string name;                   // file name, or the built-in level's name
    std::shared_ptr<FileSource> files;  // where the map's images are read from
    std::shared_ptr<const Map> map;     // the Tiled model (tilesets and their images)
    std::unique_ptr<Scene> scene;
    std::vector<TileLayerView> tileLayers;
    std::vector<ImageLayerView> imageLayers; // in draw order
    Vec2 worldSize;                     // map size in world units
    Vec2 parallaxOrigin;                // world point layers with parallax scroll about (Tiled's
                                        // parallax origin; the map's top-left corner by default)
    std::vector<std::string> warnings;  // level data that loads but plays wrongly
    std::string nextLevel;              // map a door leads to (map property "NextLevel"), if any
                                        // (a path in `files`: load it with loadLevel(files, nextLevel))
    Ref<GameObject> player;             // the first object tagged "Player", if any
    std::vector<PlacedObject> placed;   // the map's objects that have a class, in map order
    double tiledHeight = 0;             // H of world y = H - Tiled y, in pixels
};

struct LevelOptions {
    std::uint64_t seed = 1; // the scene's random generator
    // loadLevelFile: the folder every file the map refers to must lie in (see levelRoot).
    std::filesystem::path root;
    // The Tiled project whose types the map uses (root-relative; "" for none): its object types'
    // defaults apply to objects of those classes, its property types complete class and enum
    // properties. loadLevelFile sets it from levelRoot.
    std::string project;
};

// The root folder of a map file: `root` when given (it must hold the map), else the nearest folder
// at or above the map's that holds a Tiled project file (*.tiled-project), else the map's folder.
// Returns it canonical, with the map's path inside it and the root's project file, if it has one
// (the first by name when it has several). Throws LoadError (no such folder, the map outside it,
// the map a folder).
struct LevelRoot {
    std::filesystem::path folder;
    std::string map;     // root-relative, '/'-separated
    std::string project; // root-relative; "" when the root holds no project file
};
LevelRoot levelRoot(const std::filesystem::path& map, const std::filesystem::path& root = {});

// Loads a map file and builds its level. Throws LoadError naming the file and the place.
Level loadLevelFile(const std::filesystem::path& file, const LevelOptions& options = {});
// Builds a level from a map in any file source.
Level loadLevel(std::shared_ptr<FileSource> files, const std::string& path, const LevelOptions& options = {});
// The levels built into the program ("tour" is the default), usable from any folder.
std::vector<std::string> builtinLevelNames();
Level loadBuiltinLevel(std::string_view name = "tour", const LevelOptions& options = {});
// The files of the built-in levels (maps, tileset, picture, animation data), by path.
std::shared_ptr<FileSource> builtinLevelFiles();
// The input script (src/host format) that plays a built-in level to its door; "" if it has none.
std::string builtinDemoScript(std::string_view name = "tour");

} // namespace ledge::content
