/*
 * Turns a loaded map, or a bare property list, into lines of text in the order the model stores
 * them, so a difference in order shows up too. The map version writes a header line and the map's
 * properties, then the tilesets with their tiles, and last the layer tree. The helpers append to
 * one stream owned by dump, and callers pass down an indent that grows by two spaces per level.
 * Class properties and group layers recurse.
 */
#include "TiledDump.h"

#include <sstream>

namespace ledge::content::testing {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new
// PropertyType. A value outside the list prints as "?".
const char* typeName(PropertyType t) {
    switch (t) {
    case PropertyType::String: return "string";
    case PropertyType::Int: return "int";
    case PropertyType::Float: return "float";
    case PropertyType::Bool: return "bool";
    case PropertyType::Color: return "color";
    case PropertyType::File: return "file";
    case PropertyType::Object: return "object";
    case PropertyType::Class: return "class";
    }
    return "?";
}

// A missing colour gives "none", which keeps it apart from transparent black, "#00000000". Alpha
// comes first: a 255, r 16, g 32, b 0 gives "#ff102000".
std::string color(const std::optional<Color>& c) {
    if (!c) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c->a, c->r, c->g, c->b);
    return buf;
}

void props(std::ostream& o, const Properties& ps, const std::string& indent) {
    for (const Property& p : ps) {
        o << indent << "prop " << p.name << " : " << typeName(p.type);
        if (!p.propertyType.empty()) o << " <" << p.propertyType << ">";
        o << " = ";
        switch (p.type) {
        case PropertyType::String:
        case PropertyType::File: o << '"' << p.stringValue << '"'; break;
        case PropertyType::Int: o << p.intValue; break;
        // Streams print six significant digits by default, so 0.1234567 comes out as 0.123457 and
        // finer differences do not show.
        case PropertyType::Float: o << p.floatValue; break;
        case PropertyType::Bool: o << (p.boolValue ? "true" : "false"); break;
        case PropertyType::Color: o << color(p.colorValue); break;
        case PropertyType::Object: o << "object " << p.objectValue; break;
        // Just the opening brace: the members follow on their own lines below, and a class without
        // members still gets its closing brace.
        case PropertyType::Class: o << "{"; break;
        }
        o << "\n";
        if (p.type == PropertyType::Class) {
            props(o, p.members, indent + "  ");
            o << indent << "}\n";
        }
    }
}

// Tileset 0, tile 3 with flags 1 reads "0:3f1"; an empty reference is ".".
void tile(std::ostream& o, TileRef t) {
    if (t.empty()) o << ".";
    else o << t.tileset << ":" << t.tile;
    // The cast prints a number even if the flags have a one-byte type, which a stream would write
    // as a character.
    if (t.flags) o << "f" << int(t.flags);
}

const char* shapeName(ObjectShape s) {
    switch (s) {
    case ObjectShape::Rectangle: return "rectangle";
    case ObjectShape::Point: return "point";
    case ObjectShape::Ellipse: return "ellipse";
    case ObjectShape::Polygon: return "polygon";
    case ObjectShape::Polyline: return "polyline";
    case ObjectShape::Text: return "text";
    case ObjectShape::Tile: return "tile";
    }
    return "?";
}

void object(std::ostream& o, const Object& ob, const std::string& indent, const DumpOptions& opt) {
    o << indent << "object " << ob.id << " '" << ob.name << "' type '" << ob.type << "' at " << ob.x << "," << ob.y
      << " size " << ob.width << "x" << ob.height << " rot " << ob.rotation << (ob.visible ? "" : " hidden") << " "
      << shapeName(ob.shape);
    if (ob.shape == ObjectShape::Tile) {
        o << " ";
        tile(o, ob.tile);
    }
    for (const Point& p : ob.points) o << " (" << p.x << "," << p.y << ")";
    if (ob.shape == ObjectShape::Text) {
        const Text& t = ob.text;
        o << " text '" << t.text << "' " << t.fontFamily << " " << t.pixelSize << " wrap " << t.wrap << " b" << t.bold
          << " i" << t.italic << " u" << t.underline << " s" << t.strikeout << " k" << t.kerning << " "
          << color(t.color) << " " << t.hAlign << "/" << t.vAlign;
    }
    // With templatePaths off, a template instance and a plain object with the same fields give the
    // same line.
    if (opt.templatePaths && !ob.templatePath.empty()) o << " from " << ob.templatePath;
    o << "\n";
    props(o, ob.properties, indent + "  ");
}

// Writes no newline, because a tile's animation frames follow on the same line; the caller ends
// it.
void image(std::ostream& o, const Image& im) {
    o << "image '" << im.source << "' " << im.width << "x" << im.height << " trans " << color(im.transparent);
}

void layer(std::ostream& o, const Layer& l, const std::string& indent, const DumpOptions& opt) {
    // Indexed by the value of LayerKind, so the names must stay in the order of its enumerators.
    static const char* kinds[] = {"tiles", "objects", "image", "group"};
    o << indent << kinds[int(l.kind)] << " " << l.id << " '" << l.name << "'" << (l.visible ? "" : " hidden")
      << " opacity " << l.opacity << " offset " << l.offsetX << "," << l.offsetY << " total " << l.totalOffsetX << ","
      << l.totalOffsetY << " parallax " << l.parallaxX << "," << l.parallaxY << " tint " << color(l.tint) << "\n";
    props(o, l.properties, indent + "  ");
    const std::string in = indent + "  ";
    switch (l.kind) {
    case LayerKind::Tiles: {
        const TileGrid& g = l.tiles;
        o << in << "grid at " << g.originX << "," << g.originY << " size " << g.width << "x" << g.height << ":";
        // Cells are stored row by row: with width 16 and origin -16,0, cell 18 is column 2 of row
        // 1 and prints as [-14,1]. Empty cells are skipped, and a grid without cells never reaches
        // the division by its width.
        for (std::size_t i = 0; i < g.cells.size(); ++i) {
            if (!g.cells[i].empty()) {
                // The signed cast matters for negative origins: added to an unsigned size, -16
                // would wrap to a huge number.
                o << " [" << (g.originX + std::int64_t(i % std::size_t(g.width))) << ","
                  << (g.originY + std::int64_t(i / std::size_t(g.width))) << "]=";
                tile(o, g.cells[i]);
            }
        }
        o << "\n";
        break;
    }
    case LayerKind::Objects:
        for (const Object& ob : l.objects) object(o, ob, in, opt);
        break;
    case LayerKind::Image:
        // Only the source: Tiled 1.8 writes an image layer's size in TMX but not in TMJ.
        o << in << "image '" << l.image.source << "' repeat " << l.repeatX << l.repeatY << "\n";
        break;
    case LayerKind::Group:
        for (const Layer& c : l.layers) layer(o, c, in, opt);
        break;
    }
}

}  // namespace

std::string dump(const Properties& properties) {
    std::ostringstream o;
    props(o, properties, "");
    return o.str();
}

std::string dump(const Map& m, const DumpOptions& opt) {
    std::ostringstream o;
    o << "map " << m.width << "x" << m.height << " tiles " << m.tileWidth << "x" << m.tileHeight
      << (m.infinite ? " infinite" : "") << " background " << color(m.backgroundColor) << " parallax origin "
      << m.parallaxOriginX << "," << m.parallaxOriginY << "\n";
    props(o, m.properties, "  ");
    for (const MapTileset& mt : m.tilesets) {
        // The pointer is followed without a test, so each entry must hold a tileset.
        const Tileset& t = *mt.tileset;
        o << "tileset firstgid " << mt.firstGid << " '" << t.name << "'";
        if (opt.tilesetSources) o << " from '" << t.source << "'";
        o << " tile " << t.tileWidth << "x" << t.tileHeight << " spacing " << t.spacing << " margin " << t.margin
          << " count " << t.tileCount << " columns " << t.columns << " offset " << t.tileOffsetX << "," << t.tileOffsetY
          << " align " << t.objectAlignment << " ";
        image(o, t.image);
        o << "\n";
        props(o, t.properties, "  ");
        for (const Tile& tl : t.tiles) {
            o << "  tile " << tl.id << " type '" << tl.type << "' p " << tl.probability << " ";
            image(o, tl.image);
            for (const Frame& f : tl.animation) o << " frame " << f.tile << "/" << f.durationMs;
            o << "\n";
            props(o, tl.properties, "    ");
            for (const Object& ob : tl.collision) object(o, ob, "    ", opt);
        }
    }
    for (const Layer& l : m.layers) layer(o, l, "", opt);
    return o.str();
}

std::string dataDir() { return LEDGE_CONTENT_TEST_DATA; }

}  // namespace ledge::content::testing
