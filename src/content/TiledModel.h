#pragma once
// A plain, engine-neutral model of an orthogonal Tiled 1.8 map (TMX or TMJ), its tilesets and the
// templates its objects came from.
//
// Coordinates are Tiled's own, unchanged: pixels, x grows to the right, y grows DOWNWARD, origin at
// the map's top-left corner. Tile cells are counted in tiles with the same orientation. A tile
// object's (x, y) is its BOTTOM-LEFT corner (Tiled's anchor for tile objects in orthogonal maps);
// every other object's (x, y) is its top-left corner, and rotation (degrees, clockwise) turns it
// about that point. The scene-building step converts all of this once; nothing here does.
//
// Paths of referenced files (tileset images, tile images, image layers, file properties) are
// normalised and relative to the root of the FileSource the map was loaded from ('/'-separated).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::content {

/// A colour as Tiled writes it ("#AARRGGBB", or "#RRGGBB" with alpha 255).
struct Color {
    std::uint8_t a = 255, r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

enum class PropertyType { String, Int, Float, Bool, Color, File, Object, Class };

struct Property;
/// Custom properties in file order (Tiled itself writes them sorted by name).
using Properties = std::vector<Property>;

/// One custom property. Only the value field matching `type` is meaningful.
struct Property {
    std::string name;
    PropertyType type = PropertyType::String;
    std::string propertyType;          ///< custom type (class or enum name) Tiled gave it; may be empty
    std::string stringValue;           ///< String (also string enums); File: root-relative path, "" = none
    std::int32_t intValue = 0;         ///< Int (also int enums)
    double floatValue = 0;             ///< Float, always finite
    bool boolValue = false;            ///< Bool
    std::optional<Color> colorValue;   ///< Color; empty when Tiled wrote "" (colour not set)
    std::uint32_t objectValue = 0;     ///< Object: id of the referenced object, 0 = none
    Properties members;                ///< Class: TMX file order, TMJ by name (as Tiled writes JSON);
                                       ///< definition order once a Project resolved them
    bool fromObjectType = false;       ///< a default of the object's type in the project, not in the map
};

/// The first property called `name`, or nullptr.
const Property* findProperty(const Properties& properties, std::string_view name);

/// Bits of TileRef::flags: the four top bits of a gid, shifted down by 28.
enum TileFlag : std::uint8_t {
    FlipHorizontal = 0x8,  ///< gid bit 0x80000000
    FlipVertical = 0x4,    ///< gid bit 0x40000000
    FlipDiagonal = 0x2,    ///< gid bit 0x20000000 (anti-diagonal)
    RotateHex120 = 0x1,    ///< gid bit 0x10000000 (hexagonal maps only, kept as data)
};

/// A tile of one of the map's tilesets, with its flip flags kept apart.
struct TileRef {
    static constexpr std::uint16_t kNone = 0xFFFF;
    std::uint32_t tile = 0;          ///< tile id inside the tileset (gid minus firstgid)
    std::uint16_t tileset = kNone;   ///< index into Map::tilesets; kNone for an empty cell
    std::uint8_t flags = 0;          ///< TileFlag bits
    bool empty() const { return tileset == kNone; }
    friend bool operator==(const TileRef&, const TileRef&) = default;
};

/// A rectangular grid of cells; for infinite maps the chunks merged, with the grid's origin.
struct TileGrid {
    std::int32_t originX = 0, originY = 0;  ///< cell coordinates of cells[0] (negative for some chunks)
    std::int32_t width = 0, height = 0;     ///< in cells; 0 x 0 for an infinite layer without chunks
    std::vector<TileRef> cells;             ///< row-major, width * height
    /// The cell at map cell (x, y), or an empty TileRef outside the grid.
    TileRef at(std::int32_t x, std::int32_t y) const;
};

struct Image {
    std::string source;                 ///< root-relative path; empty = no image
    std::int32_t width = 0, height = 0; ///< as written; 0 when not (Tiled 1.8 TMJ image layers)
    std::optional<Color> transparent;   ///< colour keyed out ("trans" / "transparentcolor")
};

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Text {
    std::string text;
    std::string fontFamily = "sans-serif";
    std::int32_t pixelSize = 16;
    bool wrap = false, bold = false, italic = false, underline = false, strikeout = false, kerning = true;
    Color color{255, 0, 0, 0};
    std::string hAlign = "left";  ///< left, center, right, justify
    std::string vAlign = "top";   ///< top, center, bottom
};

enum class ObjectShape { Rectangle, Point, Ellipse, Polygon, Polyline, Text, Tile };

struct Object {
    std::uint32_t id = 0;
    std::string name;
    std::string type;  ///< "type" (1.8) or "class" (1.9+); Tiled shows a tile object with none
                       ///< as its tile's type (Map::tileOf), which is left to the caller
    double x = 0, y = 0, width = 0, height = 0;
    double rotation = 0;  ///< degrees, clockwise
    bool visible = true;
    ObjectShape shape = ObjectShape::Rectangle;
    std::vector<Point> points;  ///< Polygon / Polyline, relative to (x, y)
    TileRef tile;               ///< Tile: index into the owning Map's tilesets
    Text text;                  ///< Text
    Properties properties;      ///< own, then the template's, then the project's object type
                                ///< defaults (first of equal names wins); not the tile's
    std::string templatePath;   ///< root-relative path of the template it came from; empty if none
};

struct Frame {
    std::uint32_t tile = 0;        ///< tile id in the same tileset
    std::uint32_t durationMs = 0;
};

/// A tile of a tileset that carries data (Tiled writes only those).
struct Tile {
    std::uint32_t id = 0;
    std::string type;  ///< "type" (1.8) or "class" (1.9+)
    double probability = 1;
    Properties properties;
    std::vector<Object> collision;  ///< collision shapes, in tile pixels (tile's top-left = 0,0)
    std::vector<Frame> animation;
    Image image;  ///< image-collection tilesets: this tile's own image
};

struct Tileset {
    std::string name;
    std::string source;  ///< root-relative path of the .tsx/.tsj file; empty when embedded
    std::int32_t tileWidth = 0, tileHeight = 0;
    std::int32_t spacing = 0, margin = 0;
    std::int32_t tileCount = 0, columns = 0;
    std::int32_t tileOffsetX = 0, tileOffsetY = 0;
    std::string objectAlignment = "unspecified";  ///< as written; unspecified = bottomleft here
    Image image;  ///< the atlas; empty source for an image collection (then each Tile has an image)
    Properties properties;
    std::vector<Tile> tiles;  ///< sorted by id, ids unique
    bool isImageCollection() const { return image.source.empty(); }
    /// The tile with data `id`, or nullptr.
    const Tile* findTile(std::uint32_t id) const;
    /// Whether `id` names a tile of this tileset (atlas: id < tileCount; collection: a listed tile).
    bool hasTile(std::uint32_t id) const;
};

/// A tileset as the map uses it. Tilesets that only templates brought in have firstGid 0.
struct MapTileset {
    std::uint32_t firstGid = 0;
    std::shared_ptr<const Tileset> tileset;  ///< shared between maps/templates loaded together
};

enum class LayerKind { Tiles, Objects, Image, Group };

/// One layer; only the members of its kind are filled. Hidden layers are kept (level data).
struct Layer {
    LayerKind kind = LayerKind::Tiles;
    std::uint32_t id = 0;
    std::string name;
    bool visible = true;
    double opacity = 1;
    double offsetX = 0, offsetY = 0;            ///< own offset, pixels
    double totalOffsetX = 0, totalOffsetY = 0;  ///< own offset plus those of all enclosing groups
    double parallaxX = 1, parallaxY = 1;
    std::optional<Color> tint;
    Properties properties;
    TileGrid tiles;               ///< Tiles
    std::vector<Object> objects;  ///< Objects, in file order
    Image image;                  ///< Image
    bool repeatX = false, repeatY = false;  ///< Image
    std::vector<Layer> layers;    ///< Group: children in file order
};

/// What a file does that loads, but may not show or play as its author meant (Tiled reads it too).
struct LoadWarning {
    std::string file;  ///< how messages name the file
    std::string place;
    std::string message;
};

struct Map {
    std::string path;  ///< root-relative path of the map file
    std::int32_t width = 0, height = 0;          ///< in tiles (infinite maps: as written, see grids)
    std::int32_t tileWidth = 0, tileHeight = 0;  ///< pixels
    bool infinite = false;
    std::optional<Color> backgroundColor;
    double parallaxOriginX = 0, parallaxOriginY = 0;  ///< pixels; layers with parallax scroll about it
    Properties properties;
    std::vector<MapTileset> tilesets;  ///< the map's own, in file order, then template-only ones
    std::vector<Layer> layers;         ///< top-level layers in file order (bottom first)
    std::vector<LoadWarning> warnings; ///< of the map and every file it uses, in the order found

    const Tileset* tilesetOf(TileRef ref) const;
    /// The tile data of `ref` (type, properties, collision, animation), or nullptr if it has none.
    const Tile* tileOf(TileRef ref) const;
};

/// Every layer of the map, depth-first in file order (a group before its children).
std::vector<const Layer*> allLayers(const Map& map);

/// Every file the map refers to (tileset files and pictures, tile and image layer pictures,
/// templates, file properties of the map, its layers, objects, tilesets and tiles), as
/// root-relative paths, sorted and without repeats; the map's own path left out.
std::vector<std::string> referencedFiles(const Map& map);

}  // namespace ledge::content
