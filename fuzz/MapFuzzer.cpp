// A whole Tiled map from one input: a file bundle (FileBundle.h) whose first file is the map (TMX
// or TMJ) and whose other files are the tilesets, templates, images and project it refers to. A
// bundle holding "project.tiled-project" is loaded with that project.
//
// Bad input must end in LoadError. Anything else (a crash, another exception, a sanitizer report,
// a model that breaks its own promises) is a finding.
#include "FileBundle.h"
#include "content/TiledLoader.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>

namespace {

using namespace ledge::content;

// LEDGE_FUZZ_VERBOSE=1 prints why each input was refused (to check that seeds load).
const bool verbose = std::getenv("LEDGE_FUZZ_VERBOSE") != nullptr;

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "model broken: %s\n", what);
    std::abort();
}

void checkCell(const Map& map, TileRef ref) {
    if (ref.empty()) return;
    expect(ref.tileset < map.tilesets.size(), "cell names a tileset the map does not have");
    expect(map.tilesetOf(ref) != nullptr, "tilesetOf of a loaded cell");
    expect(map.tilesetOf(ref)->hasTile(ref.tile), "cell names a tile its tileset does not have");
    map.tileOf(ref);
}

void checkObjects(const Map& map, const std::vector<Object>& objects) {
    for (const Object& o : objects)
        if (o.shape == ObjectShape::Tile) checkCell(map, o.tile);
}

// The promises TiledModel.h makes about a loaded map.
void checkModel(const Map& map) {
    for (const MapTileset& t : map.tilesets) {
        expect(t.tileset != nullptr, "map tileset without its tileset");
        for (std::size_t i = 1; i < t.tileset->tiles.size(); ++i)
            expect(t.tileset->tiles[i - 1].id < t.tileset->tiles[i].id, "tiles not sorted by unique id");
        for (const Tile& tile : t.tileset->tiles)
            for (const Frame& f : tile.animation) expect(t.tileset->hasTile(f.tile), "animation frame of a missing tile");
    }
    for (const Layer* layer : allLayers(map)) {
        const TileGrid& g = layer->tiles;
        expect(g.width >= 0 && g.height >= 0, "negative grid size");
        expect(g.cells.size() == std::size_t(g.width) * std::size_t(g.height), "grid cells != width * height");
        for (const TileRef& ref : g.cells) checkCell(map, ref);
        g.at(g.originX - 1, g.originY);
        g.at(g.originX + g.width, g.originY + g.height);
        checkObjects(map, layer->objects);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = ledge::fuzz::splitBundle({reinterpret_cast<const char*>(data), size});
    const ledge::fuzz::BundleSource source(files, false);
    LoadOptions options;
    options.requireImages = false;  // images are only checked for existence; let the fuzzer past them
    try {
        std::optional<Project> project;
        if (source.exists("project.tiled-project")) {
            project = loadProject(source, "project.tiled-project");
            options.project = &*project;
        }
        const Map map = loadMap(source, files.front().name, options);
        checkModel(map);
    } catch (const LoadError& e) {
        if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
    }
    return 0;
}
