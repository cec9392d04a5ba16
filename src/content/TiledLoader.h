#pragma once
// Loading Tiled 1.8 maps (TMX or TMJ, told apart by their first byte) with their external
// tilesets (TSX/TSJ) and templates (TX/TJ) into the model of TiledModel.h.
//
// A map is outside input: every malformed or hostile file gives a LoadError naming the file and
// the place; sizes, counts and nesting are capped by Limits before anything is allocated.

#include "TiledFiles.h"
#include "TiledModel.h"
#include "TiledProject.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ledge::content {

/// Caps on what one load may read or build (all files of one map together, unless noted).
struct Limits {
    std::size_t maxFileBytes = 64u << 20;           ///< per file
    std::size_t maxJsonValues = 1u << 23;            ///< values of one JSON file
    std::size_t maxXmlMarkup = 1u << 22;             ///< '<' and '=' of one XML file (elements, attributes)
    std::size_t maxNesting = 64;                     ///< JSON depth / XML element depth per file
    std::size_t maxFiles = 256;                      ///< distinct files read
    std::size_t maxReferenceDepth = 8;               ///< map -> template -> tileset -> ...
    std::int32_t maxMapSide = 1 << 16;               ///< width, height in tiles; chunk sides
    std::uint64_t maxLayerCells = 1u << 22;          ///< cells of one layer's grid (2048 x 2048)
    std::uint64_t maxTotalCells = 1u << 23;          ///< cells decoded, all layers and chunks
    std::size_t maxChunks = 1u << 16;                ///< per layer
    std::size_t maxLayers = 4096;                    ///< including groups
    std::size_t maxGroupDepth = 32;
    std::size_t maxObjects = 1u << 17;               ///< including tile collision shapes
    std::size_t maxPointsPerObject = 1u << 16;
    std::size_t maxPoints = 1u << 20;
    std::size_t maxProperties = 1u << 18;            ///< including class members and template copies
    std::size_t maxPropertiesPerList = 4096;
    std::size_t maxClassDepth = 16;
    std::size_t maxTilesets = 1024;
    std::int32_t maxTileCount = 1 << 24;             ///< tiles of one tileset
    std::size_t maxTilesWithData = 1u << 16;         ///< <tile> entries of one tileset
    std::size_t maxFrames = 1u << 18;                ///< animation frames, all tiles
};

struct LoadOptions {
    Limits limits;
    const Project* project = nullptr;  ///< optional: resolve class/enum properties, object type defaults
    bool requireImages = true;         ///< referenced image files must exist in the file source
    /// When set, a fault confined to one object, layer or id is recorded here and the load goes
    /// on without it (so every fault is listed); loadMap then returns what could be read.
    std::vector<LoadError>* errors = nullptr;
};

/// Loads the map at root-relative `path` from `files`. Throws LoadError.
Map loadMap(const FileSource& files, const std::string& path, const LoadOptions& options = {});
/// Loads a map from disk; every file it references must lie inside the map's folder (see levelRoot for
/// the wider root a level gets).
Map loadMapFile(const std::filesystem::path& file, const LoadOptions& options = {});

}  // namespace ledge::content
