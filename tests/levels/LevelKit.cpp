/*
 * Builds small maps as TMX text and loads them from memory, and prepares folders for tests that
 * need files on disk. floorLayer and objectLayer return XML elements, tmxMap wraps them into a
 * map, and sourceWith stores that beside the fixture tileset for loadInline to load. The file
 * names tie these steps together: the map refers to tiles.tsx, so the source must hold it under
 * that name. Text is joined without escaping, so callers pass valid XML.
 */
#include "LevelKit.h"

#include <gtest/gtest.h>

#include "content/TiledProjectExport.h"
#include "render/Png.h"

namespace ledge::test {

std::string tmxMap(int w, int h, const std::string& layers, const std::string& mapProperties) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                      "width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                      "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"9\" nextobjectid=\"99\">\n";
    // An empty string leaves out the whole properties element, not just its content.
    if (!mapProperties.empty()) out += " <properties>\n" + mapProperties + " </properties>\n";
    out += " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n" + layers + "</map>\n";
    return out;
}

std::shared_ptr<content::MemorySource> sourceWith(const std::string& map) {
    auto source = std::make_shared<content::MemorySource>();
    source->add("tiles.tsx", readFile(levelsTestData() / "tiles.tsx"));
    source->add("tiles.png", readFile(levelsTestData() / "tiles.png"));
    source->add("map.tmx", map);
    return source;
}

content::Level loadInline(const std::string& map) { return content::loadLevel(sourceWith(map), "map.tmx"); }

std::string objectLayer(const std::string& objects, const std::string& name, int id) {
    return " <objectgroup id=\"" + std::to_string(id) + "\" name=\"" + name + "\">\n" + objects + " </objectgroup>\n";
}

std::string floorLayer(int w, int h, int gid, const std::string& properties) {
    std::string out = " <layer id=\"1\" name=\"Ground\" width=\"" + std::to_string(w) + "\" height=\"" +
                      std::to_string(h) + "\">\n";
    if (!properties.empty()) out += "  <properties>\n" + properties + "  </properties>\n";
    out += "  <data encoding=\"csv\">\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out += std::to_string(y == h - 1 ? gid : 0);
            // A comma follows each cell but the last: a 2 x 2 floor with gid 1 gives "0,0," and
            // then "1,1".
            if (x + 1 < w || y + 1 < h) out += ",";
        }
        out += "\n";
    }
    return out + "</data>\n </layer>\n";
}

std::vector<std::filesystem::path> exportProject(const std::filesystem::path& folder) {
    // The exporter hands over each template's picture and gets back the PNG drawn for it.
    return content::exportTiledProject(folder, [](const content::TemplatePicture& p) {
        return render::spritePicturePng(p.sheet, p.drawWidth, p.drawHeight, p.flipX,
                                        {p.partX, p.partY, p.partWidth, p.partHeight});
    });
}

void addFixtureTileset(const ScratchFolder& folder) {
    // copy_file throws when the target exists, so call this once per folder.
    std::filesystem::copy_file(levelsTestData() / "tiles.tsx", folder / "tiles.tsx");
    std::filesystem::copy_file(levelsTestData() / "tiles.png", folder / "tiles.png");
}

bool isMissingReferenceLine(const std::string& line) {
    return line.find("There is no") != std::string::npos || line.find(" has no ") != std::string::npos ||
           line.find("no spawn point") != std::string::npos || line.find("no Collider") != std::string::npos;
}

} // namespace ledge::test
