/*
 * Turns rows of text into three tile colliders (solid, one-way, ladder) plus a table of marker
 * positions, and adds simple boxes to a scene. The scene owns the objects; AsciiLevel only points
 * at their colliders, so it must not be used after the scene is gone.
 */
#include "support/AsciiLevel.h"
#include "level/CollisionLayers.h"

#include <algorithm>

namespace ledge::test {

// An unknown character or an index out of range gives a default Vec2, not an error, so a mistyped
// marker shows up as a wrong position.
Vec2 AsciiLevel::marker(char c, int index) const {
    auto it = markers.find(c);
    if (it == markers.end() || index < 0 || index >= static_cast<int>(it->second.size())) return {};
    return it->second[static_cast<std::size_t>(index)];
}

// With 16-unit tiles a marker at (48, 16) gives (56, 16).
Vec2 AsciiLevel::feet(char c, int index) const {
    Vec2 m = marker(c, index);
    return {m.x + tile * 0.5f, m.y};
}

static TilemapCollider* addTiles(Scene& scene, const char* name, int layer, int w, int h, float tile) {
    GameObject& o = scene.createObject(name);
    o.layer = layer;
    auto& map = o.addComponent<TilemapCollider>();
    map.cellSize = {tile, tile};
    map.resize(w, h);
    return &map;
}

AsciiLevel buildAsciiLevel(Scene& scene, const std::vector<std::string>& rows, float tile) {
    AsciiLevel level;
    level.tile = tile;
    level.height = static_cast<int>(rows.size());
    // The longest row sets the width; cells past the end of a shorter row stay empty.
    for (const auto& r : rows) level.width = std::max(level.width, static_cast<int>(r.size()));
    level.solid = addTiles(scene, "solid tiles", Layer::Solid, level.width, level.height, tile);
    level.oneway = addTiles(scene, "one-way tiles", Layer::OneWay, level.width, level.height, tile);
    level.ladder = addTiles(scene, "ladder tiles", Layer::Ladder, level.width, level.height, tile);
    for (int r = 0; r < level.height; ++r) {
        // Text runs downwards but y runs upwards: with 6 rows, row 0 becomes y = 5 and row 5
        // becomes y = 0.
        const int y = level.height - 1 - r;
        const std::string& row = rows[static_cast<std::size_t>(r)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            char c = row[static_cast<std::size_t>(x)];
            switch (c) {
            case '#': level.solid->setCell(x, y, true); break;
            case '=': level.oneway->setCell(x, y, true); break;
            case 'H': level.ladder->setCell(x, y, true); break;
            case '.':
            case ' ': break;
            default: level.markers[c].push_back({static_cast<float>(x) * tile, static_cast<float>(y) * tile});
            }
        }
    }
    scene.runCreation();
    return level;
}

GameObject& addBox(Scene& scene, Vec2 center, Vec2 size, int layer, std::string name) {
    GameObject& o = scene.createObject(std::move(name));
    o.layer = layer;
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    scene.runCreation();
    return o;
}

void stepFrames(Scene& scene, int n) {
    for (int i = 0; i < n; ++i) scene.step();
}

} // namespace ledge::test
