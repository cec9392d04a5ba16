/*
 * Turns rows of characters into the text of a TMX map and loads it. One pass over the grid fills
 * two strings side by side: the cells of a single tile layer, and the objects that the marker
 * characters stand for. The layer and the objects are then joined into one map, which is loaded as
 * inline text.
 */
#include "AsciiMap.h"

#include <algorithm>

#include "LevelKit.h"

namespace ledge::test {

namespace {

// Tiles of the fixture tileset by their collision layer (gid = tile id + 1).
int gidOf(char c) {
    // Gid 0 is an empty cell in TMX, so any character not listed, markers included, gives no tile.
    switch (c) {
    case '#': return 1;
    case '=': return 4;
    case 'H': return 5;
    case 'B': return 6;
    default: return 0;
    }
}

std::string number(float v) {
    // std::to_string writes six decimals: 2.500000 is cut to 2.5 and 100.000000 to 100, the point
    // keeping the whole part's zeros from being trimmed.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

std::string asciiTmx(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects,
                     const std::string& mapProperties) {
    const int h = static_cast<int>(rows.size());
    int w = 0;
    // The widest row sets the width; shorter ones are filled up with empty cells.
    for (const std::string& r : rows) w = std::max(w, static_cast<int>(r.size()));

    std::string tiles = " <layer id=\"1\" name=\"Ground\" width=\"" + std::to_string(w) + "\" height=\"" +
                        std::to_string(h) + "\">\n  <data encoding=\"csv\">\n";
    std::string placed;
    int id = 1;
    for (int y = 0; y < h; ++y) {
        const std::string& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < w; ++x) {
            const char c = x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : '.';
            // If entries share a marker, the last one's tile is used, yet an object is placed for
            // each of them.
            char under = c;
            for (const AsciiObject& o : objects)
                if (o.marker == c) under = o.tile;
            tiles += std::to_string(gidOf(under));
            if (x + 1 < w || y + 1 < h) tiles += ",";
            for (const AsciiObject& o : objects) {
                if (o.marker != c) continue;
                // Tiled's y grows downward: the tile's bottom edge is at (y + 1) * 16.
                const float feetX = static_cast<float>(x) * 16.0f + 8.0f;
                const float feetY = static_cast<float>(y + 1) * 16.0f;
                placed += "  <object id=\"" + std::to_string(id++) + "\" type=\"" + o.type + "\"";
                // A 16 by 8 object at column 2, row 3 has its feet at (40, 64), so its corner is
                // written as (32, 56). Unless both sizes are positive it becomes a point.
                if (o.size.x > 0.0f && o.size.y > 0.0f)
                    placed += " x=\"" + number(feetX - o.size.x * 0.5f) + "\" y=\"" + number(feetY - o.size.y) +
                              "\" width=\"" + number(o.size.x) + "\" height=\"" + number(o.size.y) + "\">\n";
                else
                    placed += " x=\"" + number(feetX) + "\" y=\"" + number(feetY) + "\">\n   <point/>\n";
                if (!o.properties.empty()) placed += "   <properties>\n" + o.properties + "   </properties>\n";
                placed += "  </object>\n";
            }
        }
        tiles += "\n";
    }
    tiles += "</data>\n </layer>\n";
    return tmxMap(w, h, tiles + objectLayer(placed), mapProperties);
}

content::Level loadAsciiMap(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects,
                            const std::string& mapProperties) {
    return loadInline(asciiTmx(rows, objects, mapProperties));
}

} // namespace ledge::test
