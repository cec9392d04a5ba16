#pragma once
// Maps drawn as text, loaded by the real level builder: the rows of an ASCII level (AsciiLevel.h)
// become one tile layer of the fixture tileset, and marker characters become objects of a class.
//   '#' solid   '=' one-way   'H' ladder   'B' bumper   '.' or ' ' empty
// A marker is placed as a point on the bottom centre of its tile (where a character's feet go), or,
// with a size, as a rectangle of that size whose bottom centre is there.
#include <string>
#include <utility>
#include <vector>

#include "content/Level.h"
#include "platform/Vec2.h"

namespace ledge::test {

struct AsciiObject {
    AsciiObject(char marker, std::string type, char tile = '.', Vec2 size = {}, std::string properties = {})
        : marker(marker), type(std::move(type)), tile(tile), size(size), properties(std::move(properties)) {}

    char marker;
    std::string type;       // the Tiled class (prefab)
    char tile;              // the tile under the marker
    Vec2 size;              // (0, 0): a point
    std::string properties; // <property> elements, if any
};

// The map as TMX text (16-pixel tiles, the fixture tileset "tiles.tsx").
std::string asciiTmx(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects,
                     const std::string& mapProperties = {});

// Loads the map beside the fixture tileset; throws content::LoadError as any map would.
content::Level loadAsciiMap(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects,
                            const std::string& mapProperties = {});

} // namespace ledge::test
