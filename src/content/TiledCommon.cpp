// Model helpers, error places, strict number parsing and load budgets.
#include "TiledDetail.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace ledge::content {

// Answers lookups on a loaded map model and gives the format readers their shared tools: place
// text for messages, strict parsers, load budgets and format checks. A lookup that misses returns
// null or an empty ref, and a parser returns nullopt, so the caller decides what a miss means.
// Context::fail instead joins the open places and throws, which ends whatever Budget or sniff was
// doing. A grid cell's TileRef leads through Map::tilesetOf to a tileset and from there through
// findTile to the tile's own data.
const Property* findProperty(const Properties& properties, std::string_view name) {
    for (const Property& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

TileRef TileGrid::at(std::int32_t x, std::int32_t y) const {
    // Subtracted in 64 bits because the difference can leave the 32-bit range, as with x =
    // 2147483647 and originX = -1. With originX = -16 and width = 32, x = -16 is column 0 and x =
    // 15 is column 31.
    const std::int64_t cx = std::int64_t(x) - originX, cy = std::int64_t(y) - originY;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height) return {};
    return cells[std::size_t(cy * width + cx)];
}

const Tile* Tileset::findTile(std::uint32_t id) const {
    // Binary search, so `tiles` must be sorted by id. The result points into the vector and
    // dangles once that vector reallocates.
    auto it = std::lower_bound(tiles.begin(), tiles.end(), id, [](const Tile& t, std::uint32_t v) { return t.id < v; });
    return it != tiles.end() && it->id == id ? &*it : nullptr;
}

bool Tileset::hasTile(std::uint32_t id) const {
    // A collection's ids may have gaps, so an id counts only if it is listed. An atlas owns every
    // id below tileCount, even one for which findTile returns nullptr.
    if (isImageCollection()) return findTile(id) != nullptr;
    // Without the clamp, a negative count would turn into a huge unsigned one and accept nearly
    // any id.
    return id < std::uint32_t(std::max(tileCount, 0));
}

const Tileset* Map::tilesetOf(TileRef ref) const {
    return ref.tileset < tilesets.size() ? tilesets[ref.tileset].tileset.get() : nullptr;
}

const Tile* Map::tileOf(TileRef ref) const {
    const Tileset* t = tilesetOf(ref);
    return t ? t->findTile(ref.tile) : nullptr;
}

// Lists layers in file order with each group just before its children. The pointers refer into
// `map` and hold only while its layer vectors stay unchanged.
std::vector<const Layer*> allLayers(const Map& map) {
    std::vector<const Layer*> out;
    // Explicit stack: groups are depth-capped at load, but this stays safe for any model.
    std::vector<std::pair<const std::vector<Layer>*, std::size_t>> stack{{&map.layers, 0}};
    while (!stack.empty()) {
        auto& [list, index] = stack.back();
        if (index == list->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below: push_back may reallocate the stack, after
        // which `list` and `index` would dangle. `layer` lives in the map and is not affected.
        const Layer& layer = (*list)[index++];
        out.push_back(&layer);
        if (layer.kind == LayerKind::Group) stack.push_back({&layer.layers, 0});
    }
    return out;
}

namespace {

void addFileProperties(const Properties& properties, std::set<std::string>& out) {
    for (const Property& p : properties) {
        if (p.type == PropertyType::File && !p.stringValue.empty()) out.insert(p.stringValue);
        addFileProperties(p.members, out);  // class members nest as deep as the load allowed
    }
}

}  // namespace

// The set drops duplicates and sorts the paths, so the result does not depend on the order in
// which the map names them.
std::vector<std::string> referencedFiles(const Map& map) {
    std::set<std::string> files;
    addFileProperties(map.properties, files);
    for (const MapTileset& mt : map.tilesets) {
        if (!mt.tileset) continue;
        const Tileset& ts = *mt.tileset;
        if (!ts.source.empty()) files.insert(ts.source);
        if (!ts.image.source.empty()) files.insert(ts.image.source);
        addFileProperties(ts.properties, files);
        for (const Tile& t : ts.tiles) {
            if (!t.image.source.empty()) files.insert(t.image.source);
            addFileProperties(t.properties, files);
        }
    }
    for (const Layer* layer : allLayers(map)) {
        addFileProperties(layer->properties, files);
        if (!layer->image.source.empty()) files.insert(layer->image.source);
        for (const Object& o : layer->objects) {
            addFileProperties(o.properties, files);
            if (!o.templatePath.empty()) files.insert(o.templatePath);
        }
    }
    // A property may point back at the map itself, which is not one of its own dependencies.
    files.erase(map.path);
    return {files.begin(), files.end()};
}

}  // namespace ledge::content

namespace ledge::content::detail {

std::string quote(std::string_view name) {
    std::string out = "'";
    std::size_t n = 0;
    for (char c : name) {
        // The limit counts bytes of the name before escaping: the 65th byte is replaced by the
        // dots.
        if (++n > 64) {
            out += "...";
            break;
        }
        // With a signed char, bytes from 0x80 up would be negative and pass the control character
        // test. As unsigned they are copied as they are, which keeps UTF-8 names readable.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "'";
}

void Context::fail(const std::string& message) const { throw LoadError(file_, place(), message); }

std::string Context::place() const {
    std::string s;
    // Outermost place first, for example "layer 'G' (id 2) > object id 7".
    for (const std::string& p : places_) {
        if (!s.empty()) s += " > ";
        s += p;
    }
    return s;
}

std::string layerPlace(std::string_view name, std::uint32_t id) {
    return "layer " + quote(name) + " (id " + std::to_string(id) + ")";
}

std::string objectPlace(std::string_view name, std::uint32_t id) {
    if (name.empty()) return "object id " + std::to_string(id);
    return "object " + quote(name) + " (id " + std::to_string(id) + ")";
}

std::optional<std::int64_t> parseInteger(std::string_view s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so `end` must reach the end of the
    // text: "12px" is refused, not read as 12.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> parseUint32(std::string_view s) {
    std::uint32_t v = 0;
    // The unsigned target refuses a minus sign, and 4294967296 is reported as out of range instead
    // of wrapping to 0.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseFinite(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", hence the extra finite check.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> parseBool(std::string_view s) {
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

std::optional<Color> parseColor(std::string_view s) {
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    // Alpha comes first and defaults to opaque. "#80FF0000" fills all four bytes as 128, 255, 0,
    // 0, while "FF8000" starts at the second byte and keeps alpha 255.
    std::uint8_t bytes[4] = {255, 0, 0, 0};
    std::uint8_t* out = s.size() == 8 ? bytes : bytes + 1;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, *out++, 16);
        if (ec != std::errc() || end != s.data() + i + 2) return std::nullopt;
    }
    return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::optional<PropertyType> parsePropertyType(std::string_view s) {
    if (s.empty() || s == "string") return PropertyType::String;
    if (s == "int") return PropertyType::Int;
    if (s == "float") return PropertyType::Float;
    if (s == "bool") return PropertyType::Bool;
    if (s == "color") return PropertyType::Color;
    if (s == "file") return PropertyType::File;
    if (s == "object") return PropertyType::Object;
    if (s == "class") return PropertyType::Class;
    return std::nullopt;
}

const char* propertyTypeName(PropertyType t) {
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

std::size_t countProperties(const Properties& p) {
    std::size_t n = p.size();
    for (const Property& q : p) n += countProperties(q.members);
    return n;
}

void Budget::take(std::size_t& used, std::size_t n, std::size_t max, const char* what, const Context& ctx) {
    // Testing `n > max` first keeps `max - n` from wrapping, and comparing against that difference
    // avoids a sum that could overflow. With max 100 and 90 used, taking 11 fails because 90 > 89,
    // and `used` stays at 90.
    if (n > max || used > max - n)
        ctx.fail(std::string("too many ") + what + " (limit " + std::to_string(max) + ")");
    used += n;
}

void Budget::cells(std::uint64_t n, const Context& ctx) {
    if (n > limits.maxTotalCells || cells_ > limits.maxTotalCells - n)
        ctx.fail("too many tile cells in all (limit " + std::to_string(limits.maxTotalCells) + ")");
    cells_ += n;
}

Format sniff(std::string_view bytes, const Context& ctx) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::size_t i = bytes.find_first_not_of(" \t\r\n");
    if (i != std::string_view::npos) {
        if (bytes[i] == '<') return Format::Xml;
        if (bytes[i] == '{') return Format::Json;
    }
    ctx.fail("neither XML nor JSON");
}

// Each group hands its own total down, so a layer offset by 10 inside a group offset by 5 ends at
// 15. Totals are assigned, not added to, so a second run gives the same values.
void accumulateOffsets(std::vector<Layer>& layers, double x, double y) {
    for (Layer& l : layers) {
        l.totalOffsetX = x + l.offsetX;
        l.totalOffsetY = y + l.offsetY;
        accumulateOffsets(l.layers, l.totalOffsetX, l.totalOffsetY);  // depth capped at load
    }
}

}  // namespace ledge::content::detail

namespace ledge::content::detail {

std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The length test comes first, so the fixed reads up to byte 23 stay inside the data.
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const auto at = [&](std::size_t i) {
        std::uint32_t v = 0;
        // PNG stores numbers with the high byte first. The unsigned cast stops bytes from 0x80 up
        // from sign-extending over the others.
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[i + k]);
        return v;
    };
    return std::make_pair(at(16), at(20));
}

// The position is that of the first byte of the bad sequence, and columns count code points, not
// bytes.
std::optional<std::pair<std::size_t, std::size_t>> invalidUtf8(std::string_view bytes) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t n = 0;
        // `min` is the smallest code point that needs this many bytes: C0 AF decodes to 0x2F,
        // below 0x80, and is refused.
        std::uint32_t min = 0, cp = 0;
        if (b < 0x80) n = 1, cp = b;
        else if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07, min = 0x10000;
        else return std::make_pair(line, column);
        // A sequence cut off by the end of the data is invalid, and this test keeps the next loop
        // in bounds.
        if (i + n > bytes.size()) return std::make_pair(line, column);
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return std::make_pair(line, column);
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past Unicode are not UTF-8.
        if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::make_pair(line, column);
        if (b == '\n') ++line, column = 1;
        else ++column;
        i += n;
    }
    return std::nullopt;
}

}  // namespace ledge::content::detail
