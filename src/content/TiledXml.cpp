// TMX / TSX / TX reading with pugixml.
//
// Before anything is read the document is bounded: element and attribute count, element depth (walked without
// recursion), and a DOCTYPE only of the form old Tiled versions wrote (an external
// identifier, never fetched): no internal subset, so no entity declarations (pugixml never expands
// custom entities either). Every attribute is parsed strictly over its whole value, and must be UTF-8.
#include "TiledDetail.h"

#include <algorithm>
#include <pugixml.hpp>

namespace ledge::content::detail {

namespace {

using pugi::xml_node;

/// `<!DOCTYPE map SYSTEM "http://mapeditor.org/dtd/1.0/map.dtd">` (what pugixml keeps of it is
/// after "<!DOCTYPE "): a name and an external identifier, nothing else.
bool isExternalDoctype(std::string_view text) {
    // One of these characters is enough to refuse the text. A square bracket would open an
    // internal subset, and the others belong to markup, parameter entities or references. Even a
    // quoted identifier may not contain them.
    if (text.find_first_of("[]<>%&") != std::string_view::npos) return false;
    // Cuts the next token off the front of text, so each call moves on by one. A quoted token
    // keeps both quotes and may contain spaces. An empty result means that nothing is left or that
    // a quote is not closed; in the second case the rest stays in text, so the last check fails
    // too.
    const auto word = [&]() {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::string_view();
        text.remove_prefix(start);
        std::size_t end = 0;
        if (text.front() == '"' || text.front() == '\'') {
            end = text.find(text.front(), 1);
            if (end == std::string_view::npos) return std::string_view();
            ++end;
        } else {
            // When no white space follows, find_first_of gives npos and min turns that into the
            // length of the rest.
            end = std::min(text.find_first_of(" \t\r\n"), text.size());
        }
        const std::string_view w = text.substr(0, end);
        text.remove_prefix(end);
        return w;
    };
    // word() returns a token with a leading quote only after finding the closing one, so testing
    // the first character is enough. The empty literal "" passes.
    const auto literal = [](std::string_view w) { return w.size() >= 2 && (w.front() == '"' || w.front() == '\''); };
    if (word().empty()) return false;  // the root element's name
    const std::string_view kind = word();
    bool ok = false;
    if (kind == "SYSTEM") ok = literal(word());
    else if (kind == "PUBLIC") ok = literal(word()) && literal(word());
    // For map SYSTEM "map.dtd" the three calls yield map, SYSTEM and "map.dtd", nothing is left
    // and the result is true. One more word after the literal makes it false.
    return ok && text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Turns the nodes of one parsed document into the loader's structures. parse() comes first, then
// one of map, tilesetBody, templ or objectTypes on the root. Nodes are handles into the document
// and the views from attr() point into its memory, so the caller must keep the document alive
// until reading is done.
class XmlReader {
public:
    // Both references are kept, not copied, so the loader and the context must outlive the reader.
    XmlReader(Loader& loader, Context& ctx) : L(loader), ctx(ctx) {}

    pugi::xml_document parse(std::string_view bytes);

    Map map(xml_node root);
    Tileset tilesetBody(xml_node node);
    TemplateData templ(xml_node root);
    std::vector<ObjectType> objectTypes(xml_node root);

private:
    // Every value read is checked to be UTF-8 (pugixml takes the bytes as they come).
    std::optional<std::string_view> attr(xml_node n, const char* name) const {
        // Keeps an absent attribute (nullopt) apart from an empty one (an empty view). The readers
        // below depend on this: a fallback applies only to an absent attribute.
        pugi::xml_attribute a = n.attribute(name);
        if (!a) return std::nullopt;
        return utf8(a.value(), "attribute '" + std::string(name) + "'");
    }
    std::string_view utf8(std::string_view text, const std::string& what) const {
        // Here and in the readers below, the code after ctx.fail uses the value as if the check
        // had passed, often by dereferencing an optional. It relies on ctx.fail not returning.
        if (invalidUtf8(text)) ctx.fail(what + " is not valid UTF-8");
        return text;
    }
    // An attribute that is present but empty gives an empty string, not the fallback.
    std::string str(xml_node n, const char* name, std::string fallback = {}) const {
        auto v = attr(n, name);
        return v ? std::string(*v) : fallback;
    }
    // The range applies to a written value only; the fallback is returned unchecked. With lo 0, a
    // written "-1" fails, while a missing attribute gives the fallback, or fails when required is
    // set.
    std::int64_t integer(xml_node n, const char* name, std::int64_t fallback, std::int64_t lo, std::int64_t hi,
                         bool required = false) const {
        auto v = attr(n, name);
        if (!v) {
            if (required) ctx.fail("attribute '" + std::string(name) + "' is missing");
            return fallback;
        }
        auto x = parseInteger(*v);
        if (!x || *x < lo || *x > hi)
            ctx.fail("attribute '" + std::string(name) + "' = " + quote(*v) + " is not an integer in " +
                     std::to_string(lo) + ".." + std::to_string(hi));
        return *x;
    }
    std::int32_t int32(xml_node n, const char* name, std::int32_t fallback, std::int64_t lo, std::int64_t hi,
                       bool required = false) const {
        // The cast does not check anything itself: lo and hi have to lie within 32 bits, or a
        // value that passed the range check would be cut off here.
        return static_cast<std::int32_t>(integer(n, name, fallback, lo, hi, required));
    }
    double number(xml_node n, const char* name, double fallback) const {
        auto v = attr(n, name);
        if (!v) return fallback;
        auto x = parseFinite(*v);
        if (!x) ctx.fail("attribute '" + std::string(name) + "' = " + quote(*v) + " is not a finite number");
        return *x;
    }
    bool boolean(xml_node n, const char* name, bool fallback) const {
        auto v = attr(n, name);
        if (!v) return fallback;
        auto x = parseBool(*v);
        if (!x) ctx.fail("attribute '" + std::string(name) + "' = " + quote(*v) + " is not a boolean");
        return *x;
    }
    // Absent and empty both mean no colour. Other text has to parse, so a mistyped colour is an
    // error and does not silently become none.
    std::optional<Color> color(xml_node n, const char* name) const {
        auto v = attr(n, name);
        if (!v || v->empty()) return std::nullopt;
        auto c = parseColor(*v);
        if (!c) ctx.fail("attribute '" + std::string(name) + "' = " + quote(*v) + " is not a colour");
        return c;
    }
    // Walks the direct children once, without descending. Callers use the count to apply a limit
    // or charge a budget before they reserve memory and read the elements.
    std::size_t countChildren(xml_node n, const char* name) const {
        std::size_t k = 0;
        for (xml_node c = n.child(name); c; c = c.next_sibling(name)) ++k;
        return k;
    }

    // depth is 1 for the list of a map, layer, object, tile or tileset and grows by one for each
    // class property around it.
    Properties properties(xml_node owner, std::size_t depth = 1);
    Property property(xml_node node, std::size_t depth, const char* valueKey = "value");
    Image image(xml_node node);
    void tilesetsOf(xml_node root, std::vector<MapTileset>& out);
    void layers(xml_node parent, std::vector<Layer>& out, std::size_t depth, Map& m);
    void layer(xml_node node, Layer& l, std::vector<Layer>& out, std::size_t depth, Map& m);
    void tileLayer(xml_node node, Layer& l, Map& m);
    std::vector<std::uint32_t> data(xml_node node, std::string_view encoding, std::string_view compression,
                                    std::size_t count);
    ParsedObject object(xml_node node, bool inTileset);
    std::vector<Point> points(std::string_view text);
    Tile tile(xml_node node);

    Loader& L;
    Context& ctx;
};

// Applies the limits in two stages: the markup count before pugixml allocates its tree, then depth
// and DOCTYPE on the finished tree. The returned document owns its own copy of the text, so bytes
// need not outlive the call.
pugi::xml_document XmlReader::parse(std::string_view bytes) {
    // pugixml's memory grows with elements and attributes: bound both before parsing.
    const std::size_t marks = std::size_t(std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '<' || c == '='; }));
    // Each element needs a "<" and each attribute a "=", so the marks are an upper bound found
    // without parsing. Closing tags and "=" signs in text count too: an element with one attribute
    // and a separate closing tag makes three marks.
    if (marks > L.limits().maxXmlMarkup)
        ctx.fail("XML has more than " + std::to_string(L.limits().maxXmlMarkup) + " elements and attributes");
    pugi::xml_document doc;
    // parse_default drops the DOCTYPE, and the walk below could not check it then; parse_doctype
    // keeps it as a node. Naming the encoding stops pugixml from guessing another one from the
    // first bytes.
    const auto result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype,
                                        pugi::encoding_utf8);
    if (!result) {
        // The offset is clamped to the buffer, because it is used below as an iterator distance.
        const std::size_t at = std::min<std::size_t>(std::size_t(std::max<std::ptrdiff_t>(result.offset, 0)), bytes.size());
        const std::size_t line = 1 + std::size_t(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(at), '\n'));
        const std::size_t nl = bytes.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t column = nl == std::string_view::npos || at == 0 ? at + 1 : at - nl;
        ctx.fail("XML error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                 result.description());
    }
    // Depth and DOCTYPE, walked iteratively.
    std::size_t depth = 0;
    // Depth-first walk with no stack of its own: it goes to the first child if there is one,
    // otherwise to the next sibling, climbing until one exists. depth is the number of levels
    // below the document's top nodes.
    xml_node n = doc.first_child();
    while (n) {
        // This has to precede the step to a child or sibling, so that each node is looked at once,
        // when it is first reached.
        if (n.type() == pugi::node_doctype && !isExternalDoctype(n.value()))
            ctx.fail("XML DOCTYPE with an internal subset or entity declarations is not allowed");
        // Text nodes count as children as well, so an element holding only text still adds a
        // level.
        if (xml_node c = n.first_child()) {
            if (++depth > L.limits().maxNesting)
                ctx.fail("XML nests deeper than " + std::to_string(L.limits().maxNesting) + " elements");
            n = c;
            continue;
        }
        // Climbs out of finished branches. Climbing from depth 0 would reach the document node
        // itself, so n becomes null there and the outer loop ends.
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (depth == 0) n = xml_node();
            else --depth;
        }
        if (n) n = n.next_sibling();
    }
    return doc;
}

// Reads one typed property; valueKey names the attribute that holds its value. A class property
// has no value of its own and recurses through properties(), which is why the depth is checked
// before the members are read.
Property XmlReader::property(xml_node node, std::size_t depth, const char* valueKey) {
    Property p;
    p.name = str(node, "name");
    Context::Scope scope(ctx, "property " + quote(p.name));
    if (depth > L.limits().maxClassDepth)
        ctx.fail("class properties nest more than " + std::to_string(L.limits().maxClassDepth) + " deep");
    const std::string typeName = str(node, "type");
    auto type = parsePropertyType(typeName);
    if (!type) ctx.fail("unknown property type " + quote(typeName));
    p.type = *type;
    // The name of the custom type is kept as written, beside the base type that decides how the
    // value is parsed.
    p.propertyType = str(node, "propertytype");
    // Multi-line strings are written as element text instead of a value attribute.
    const std::string_view value = attr(node, valueKey).value_or(utf8(node.child_value(), "the value"));
    switch (p.type) {
    case PropertyType::String: p.stringValue = std::string(value); break;
    case PropertyType::Int: {
        auto v = parseInteger(value);
        if (!v) ctx.fail("int value " + quote(value) + " is not an integer");
        // parseInteger accepts more than 32 bits, so 2147483648 parses but is refused here; the
        // cast below would otherwise change it.
        if (*v < INT32_MIN || *v > INT32_MAX) ctx.fail("int value " + quote(value) + " is out of range");
        p.intValue = static_cast<std::int32_t>(*v);
        break;
    }
    case PropertyType::Float: {
        auto v = parseFinite(value);
        if (!v) ctx.fail("float value " + quote(value) + " is not a finite number");
        p.floatValue = *v;
        break;
    }
    case PropertyType::Bool: {
        auto v = parseBool(value);
        if (!v) ctx.fail("bool value " + quote(value) + " is not true or false");
        p.boolValue = *v;
        break;
    }
    case PropertyType::Color:
        // An empty value is valid and leaves colorValue unset, so a colour left blank differs from
        // a malformed one.
        if (!value.empty()) {
            p.colorValue = parseColor(value);
            if (!p.colorValue) ctx.fail("color value " + quote(value) + " is not #AARRGGBB or #RRGGBB");
        }
        break;
    case PropertyType::File: p.stringValue = L.fileProperty(ctx, value); break;
    case PropertyType::Object: {
        // An empty reference is read as id 0, the same as a written "0".
        auto v = parseUint32(value.empty() ? "0" : value);
        if (!v) ctx.fail("object value " + quote(value) + " is not an object id");
        p.objectValue = *v;
        break;
    }
    case PropertyType::Class:
        p.members = properties(node, depth + 1);
        break;
    }
    return p;
}

// Reads the properties element of owner; without one the list is empty. Order and duplicates are
// kept as written up to the finishing step.
Properties XmlReader::properties(xml_node owner, std::size_t depth) {
    Properties out;
    xml_node list = owner.child("properties");
    if (!list) return out;
    const std::size_t n = countChildren(list, "property");
    // Checked before reserve, so that an oversized list is refused before memory is set aside for
    // it.
    if (n > L.limits().maxPropertiesPerList)
        ctx.fail("more than " + std::to_string(L.limits().maxPropertiesPerList) + " properties in one list");
    out.reserve(n);
    for (xml_node p = list.child("property"); p; p = p.next_sibling("property")) out.push_back(property(p, depth));
    // Runs only for the outermost list, when the nested class members have already been read into
    // it. Inner lists come back unfinished to property().
    if (depth == 1) L.finishProperties(out, ctx);
    return out;
}

// A null node gives an empty Image, so callers can pass node.child("image") without testing it
// first.
Image XmlReader::image(xml_node node) {
    Image img;
    if (!node) return img;
    const std::string source = str(node, "source");
    if (source.empty()) {
        // An image without a source is accepted as empty, but one that carries its pixels in the
        // document is an error, so they are not lost unnoticed.
        if (node.child("data")) ctx.fail("embedded image data is not supported");
        return img;
    }
    img.source = L.image(ctx, source);
    img.width = int32(node, "width", 0, 0, L.limits().maxMapSide * 64);
    img.height = int32(node, "height", 0, 0, L.limits().maxMapSide * 64);
    img.transparent = color(node, "trans");
    return img;
}

// Reads what a tileset says about a single tile. Ids count from 0 within the tileset, hence the
// upper bound of maxTileCount - 1.
Tile XmlReader::tile(xml_node node) {
    Tile t;
    t.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, L.limits().maxTileCount - 1, true));
    Context::Scope scope(ctx, "tile " + std::to_string(t.id));
    // class is preferred to the older name type. Both are read before the choice, and an empty
    // class still wins, because str() falls back only when the attribute is absent.
    t.type = str(node, "class", str(node, "type"));
    t.probability = number(node, "probability", 1);
    t.properties = properties(node);
    t.image = image(node.child("image"));
    // Collision shapes go through the same object() as map objects, but with inTileset set, which
    // refuses templates, and with an ObjectScope that names no tilesets.
    if (xml_node group = node.child("objectgroup")) {
        for (xml_node o = group.child("object"); o; o = o.next_sibling("object"))
            t.collision.push_back(L.finishObject(object(o, true), ObjectScope{}, ctx));
    }
    if (xml_node anim = node.child("animation")) {
        const std::size_t n = countChildren(anim, "frame");
        // The frames are charged to the loader's budget before memory is reserved for them.
        L.budget.frames(n, ctx);
        t.animation.reserve(n);
        for (xml_node f = anim.child("frame"); f; f = f.next_sibling("frame"))
            t.animation.push_back({static_cast<std::uint32_t>(integer(f, "tileid", 0, 0, L.limits().maxTileCount - 1, true)),
                                   static_cast<std::uint32_t>(integer(f, "duration", 0, 0, UINT32_MAX, true))});
    }
    return t;
}

// Serves both a tileset embedded in a map or template and the root of a tileset file. firstgid and
// source belong to the reference, not the body, so tilesetsOf reads them.
Tileset XmlReader::tilesetBody(xml_node node) {
    Tileset t;
    t.name = str(node, "name");
    const std::int32_t side = L.limits().maxMapSide;
    t.tileWidth = int32(node, "tilewidth", 0, 1, side, true);
    t.tileHeight = int32(node, "tileheight", 0, 1, side, true);
    t.spacing = int32(node, "spacing", 0, 0, side);
    t.margin = int32(node, "margin", 0, 0, side);
    t.tileCount = int32(node, "tilecount", 0, 0, L.limits().maxTileCount);
    t.columns = int32(node, "columns", 0, 0, L.limits().maxTileCount);
    t.objectAlignment = str(node, "objectalignment", "unspecified");
    if (xml_node off = node.child("tileoffset")) {
        t.tileOffsetX = int32(off, "x", 0, -side, side);
        t.tileOffsetY = int32(off, "y", 0, -side, side);
    }
    t.properties = properties(node);
    t.image = image(node.child("image"));
    // Only tiles with extra data have an element, so this count can be far below tilecount and has
    // its own limit.
    const std::size_t n = countChildren(node, "tile");
    if (n > L.limits().maxTilesWithData)
        ctx.fail("more than " + std::to_string(L.limits().maxTilesWithData) + " tiles with data");
    t.tiles.reserve(n);
    for (xml_node c = node.child("tile"); c; c = c.next_sibling("tile")) t.tiles.push_back(tile(c));
    // Comes last, when size, image and tiles are all known.
    L.finishTileset(t, ctx);
    return t;
}

// Shared by maps and templates. An entry with a source is loaded through the loader; one without
// is read in place and gets a Tileset of its own.
void XmlReader::tilesetsOf(xml_node root, std::vector<MapTileset>& out) {
    for (xml_node ts = root.child("tileset"); ts; ts = ts.next_sibling("tileset")) {
        // Capping at TileRef::kNone keeps each index into this list below that value, whatever the
        // configured limit is.
        if (out.size() >= std::min<std::size_t>(L.limits().maxTilesets, TileRef::kNone))
            ctx.fail("too many tilesets (limit " + std::to_string(L.limits().maxTilesets) + ")");
        MapTileset m;
        // Starts at 1, since gid 0 stands for an empty cell in TMX. The upper bound keeps the top
        // four bits clear, which TMX uses for flip and rotation flags in a cell's gid.
        m.firstGid = static_cast<std::uint32_t>(integer(ts, "firstgid", 0, 1, 0x0FFFFFFF, true));
        if (auto source = attr(ts, "source")) {
            Context::Scope scope(ctx, "tileset " + quote(*source));
            m.tileset = L.externalTileset(ctx, *source);
        } else {
            Context::Scope scope(ctx, "tileset " + quote(str(ts, "name")));
            m.tileset = std::make_shared<Tileset>(tilesetBody(ts));
        }
        out.push_back(std::move(m));
    }
    L.checkTilesetOrder(out, ctx);
}

// Splits "x,y" pairs at single spaces. "0,0 10,0 10,10" has two spaces and so three points. An
// empty text gives no points; a leading or doubled space gives an empty pair, which fails.
std::vector<Point> XmlReader::points(std::string_view text) {
    std::vector<Point> out;
    // An upper bound, not always the exact number: "0,0 " counts as two, but the loop stops after
    // one point because nothing is left behind the space.
    const std::size_t n = text.empty() ? 0 : std::size_t(std::count(text.begin(), text.end(), ' ')) + 1;
    if (n > L.limits().maxPointsPerObject)
        ctx.fail("more than " + std::to_string(L.limits().maxPointsPerObject) + " points");
    L.budget.points(n, ctx);
    out.reserve(n);
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view pair = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        const std::size_t comma = pair.find(',');
        auto x = parseFinite(pair.substr(0, comma));
        // The missing comma has to be tested first. npos + 1 wraps to 0, so a lone "5" would
        // otherwise be read a second time as y and pass as (5, 5).
        auto y = comma == std::string_view::npos ? std::nullopt : parseFinite(pair.substr(comma + 1));
        if (!x || !y) ctx.fail("point " + quote(pair) + " is not 'x,y'");
        out.push_back({*x, *y});
    }
    return out;
}

// Reads an object as written, before templates and tilesets are applied; the callers pass the
// result to L.finishObject. Besides the values it records in present which fields the object wrote
// itself.
ParsedObject XmlReader::object(xml_node node, bool inTileset) {
    ParsedObject p;
    Object& o = p.object;
    o.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, UINT32_MAX));
    // Opened once the id is known, so that later errors can name the object.
    Context::Scope scope(ctx, objectPlace(str(node, "name"), o.id));
    // The object is charged before its template is requested, so the budget is checked before that
    // work starts.
    L.budget.objects(1, ctx);
    if (auto t = attr(node, "template")) {
        if (inTileset) ctx.fail("template instances are not supported here");
        p.templ = L.templateFile(ctx, *t);
    }
    // Sets the flag when the attribute exists, whatever its value. width="0" sets FieldWidth and a
    // missing width does not, though o.width may be the same in both cases; only the flag tells
    // them apart.
    auto mark = [&](const char* name, ObjectField f) {
        if (!node.attribute(name)) return false;
        p.present |= f;
        return true;
    };
    if (mark("name", FieldName)) o.name = str(node, "name");
    if (mark("class", FieldType)) o.type = str(node, "class");
    else if (mark("type", FieldType)) o.type = str(node, "type");
    // Position has no flag: a missing x or y is simply 0.
    o.x = number(node, "x", 0);
    o.y = number(node, "y", 0);
    if (mark("width", FieldWidth)) o.width = number(node, "width", 0);
    if (mark("height", FieldHeight)) o.height = number(node, "height", 0);
    if (mark("rotation", FieldRotation)) o.rotation = number(node, "rotation", 0);
    if (mark("visible", FieldVisible)) o.visible = boolean(node, "visible", true);
    // The raw 32-bit gid is kept apart from the object, flag bits included, since this method has
    // no tilesets to resolve it with.
    if (mark("gid", FieldGid)) p.gid = static_cast<std::uint32_t>(integer(node, "gid", 0, 0, UINT32_MAX));
    auto shape = [&](ObjectShape s) {
        o.shape = s;
        p.present |= FieldShape;
    };
    // The tests run in a fixed order and a later one replaces the shape: text wins over polygon or
    // polyline, those over point, and point over ellipse. With none of them the shape keeps its
    // default and FieldShape stays unset.
    if (node.child("ellipse")) shape(ObjectShape::Ellipse);
    if (node.child("point")) shape(ObjectShape::Point);
    if (xml_node poly = node.child("polygon")) {
        shape(ObjectShape::Polygon);
        // A missing points attribute reads as an empty text in pugixml and so gives an empty list.
        o.points = points(poly.attribute("points").value());
    } else if (xml_node line = node.child("polyline")) {
        shape(ObjectShape::Polyline);
        o.points = points(line.attribute("points").value());
    }
    if (xml_node text = node.child("text")) {
        shape(ObjectShape::Text);
        Text& t = o.text;
        t.text = utf8(text.child_value(), "the text");
        // Fallbacks for font, size, colour and alignment are the values a new Text already holds,
        // so those defaults are kept in one place.
        t.fontFamily = str(text, "fontfamily", t.fontFamily);
        t.pixelSize = int32(text, "pixelsize", t.pixelSize, 1, 1 << 16);
        t.wrap = boolean(text, "wrap", false);
        t.bold = boolean(text, "bold", false);
        t.italic = boolean(text, "italic", false);
        t.underline = boolean(text, "underline", false);
        t.strikeout = boolean(text, "strikeout", false);
        t.kerning = boolean(text, "kerning", true);
        t.color = color(text, "color").value_or(t.color);
        t.hAlign = str(text, "halign", t.hAlign);
        t.vAlign = str(text, "valign", t.vAlign);
    }
    o.properties = properties(node);
    return p;
}

// Returns exactly count raw gids in document order. Both callers charge these cells to the budget
// first, so the reserve below is bounded.
std::vector<std::uint32_t> XmlReader::data(xml_node node, std::string_view encoding, std::string_view compression,
                                           std::size_t count) {
    if (!encoding.empty()) return decodeTileData(encoding, compression, node.child_value(), count, ctx);
    // Without an encoding the cells are plain tile elements, to which a compression cannot apply.
    if (!compression.empty()) ctx.fail("XML tile data cannot be compressed");
    std::vector<std::uint32_t> gids;
    gids.reserve(count);
    for (xml_node t = node.child("tile"); t; t = t.next_sibling("tile")) {
        // Stops at the first surplus element, so the vector does not outgrow count. Too few
        // elements are caught after the loop.
        if (gids.size() == count) ctx.fail("more than " + std::to_string(count) + " <tile> elements");
        // A tile element without gid is an empty cell, 0.
        gids.push_back(static_cast<std::uint32_t>(integer(t, "gid", 0, 0, UINT32_MAX)));
    }
    if (gids.size() != count)
        ctx.fail(std::to_string(gids.size()) + " <tile> elements, expected " + std::to_string(count));
    return gids;
}

// Fills l.tiles from chunks or from a single grid. In both forms the size is checked and charged
// before any cell is decoded.
void XmlReader::tileLayer(xml_node node, Layer& l, Map& m) {
    xml_node d = node.child("data");
    if (!d) ctx.fail("tile layer has no <data>");
    const std::string encoding = str(d, "encoding"), compression = str(d, "compression");
    // Built from the tilesets already read, so the map's tilesets must be complete before its
    // layers are read.
    const GidMapper mapper(m.tilesets);
    // The presence of a chunk decides the form, not the map's infinite flag.
    if (d.child("chunk")) {
        std::vector<Chunk> chunks;
        for (xml_node c = d.child("chunk"); c; c = c.next_sibling("chunk")) {
            if (chunks.size() >= L.limits().maxChunks)
                ctx.fail("more than " + std::to_string(L.limits().maxChunks) + " chunks");
            Chunk ch;
            // Chunks may lie anywhere in the 32-bit range, negative positions included; only their
            // sizes are bounded by maxMapSide.
            ch.x = int32(c, "x", 0, INT32_MIN, INT32_MAX, true);
            ch.y = int32(c, "y", 0, INT32_MIN, INT32_MAX, true);
            Context::Scope scope(ctx, "chunk at " + std::to_string(ch.x) + "," + std::to_string(ch.y));
            ch.width = int32(c, "width", 0, 1, L.limits().maxMapSide, true);
            ch.height = int32(c, "height", 0, 1, L.limits().maxMapSide, true);
            checkGridSize(ch.width, ch.height, L.limits(), ctx);
            // The sides are widened before multiplying, so that the product is not computed in 32
            // bits.
            L.budget.cells(std::uint64_t(ch.width) * std::uint64_t(ch.height), ctx);
            ch.cells = resolveCells(data(c, encoding, compression, std::size_t(ch.width) * std::size_t(ch.height)),
                                    mapper, ctx);
            chunks.push_back(std::move(ch));
        }
        l.tiles = mergeChunks(std::move(chunks), L, ctx);
        return;
    }
    const std::int32_t side = L.limits().maxMapSide;
    // g is a reference, so filling it fills the layer.
    TileGrid& g = l.tiles;
    g.width = int32(node, "width", 0, 1, side, true);
    g.height = int32(node, "height", 0, 1, side, true);
    g.originX = int32(node, "x", 0, -side, side);
    g.originY = int32(node, "y", 0, -side, side);
    checkGridSize(g.width, g.height, L.limits(), ctx);
    warnLargerThanMap(L, g, m, ctx);
    const std::size_t count = std::size_t(g.width) * std::size_t(g.height);
    L.budget.cells(count, ctx);
    g.cells = resolveCells(data(d, encoding, compression, count), mapper, ctx);
}

// Walks all children in document order instead of asking for one kind after another, because the
// order of layers is their drawing order, across kinds too.
void XmlReader::layers(xml_node parent, std::vector<Layer>& out, std::size_t depth, Map& m) {
    for (xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        const std::string_view kind = node.name();
        Layer l;
        if (kind == "layer") l.kind = LayerKind::Tiles;
        else if (kind == "objectgroup") l.kind = LayerKind::Objects;
        else if (kind == "imagelayer") l.kind = LayerKind::Image;
        else if (kind == "group") l.kind = LayerKind::Group;
        else continue;  // properties, tilesets, editor settings
        // Each layer is read inside its own recover call. Since layer() appends to out as its last
        // step, a layer that fails on the way is not added half read.
        L.recover([&] { layer(node, l, out, depth, m); });
    }
}

// l arrives with only its kind set. The common attributes come first, then the part for that kind.
void XmlReader::layer(xml_node node, Layer& l, std::vector<Layer>& out, std::size_t depth, Map& m) {
    {
        L.budget.layer(ctx);
        l.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, UINT32_MAX));
        l.name = str(node, "name");
        Context::Scope scope(ctx, layerPlace(l.name, l.id));
        l.visible = boolean(node, "visible", true);
        l.opacity = number(node, "opacity", 1);
        l.offsetX = number(node, "offsetx", 0);
        l.offsetY = number(node, "offsety", 0);
        l.parallaxX = number(node, "parallaxx", 1);
        l.parallaxY = number(node, "parallaxy", 1);
        l.tint = color(node, "tintcolor");
        l.properties = properties(node);
        switch (l.kind) {
        case LayerKind::Tiles: tileLayer(node, l, m); break;
        case LayerKind::Objects:
            // A second recover around each object, inside the layer's, keeps a failure at the
            // level of that object. push_back runs only when finishObject has returned, so a
            // failed object leaves no entry.
            for (xml_node o = node.child("object"); o; o = o.next_sibling("object"))
                L.recover([&] { l.objects.push_back(L.finishObject(object(o, false), ObjectScope{&m.tilesets}, ctx)); });
            break;
        case LayerKind::Image:
            // Tiled takes an image layer without `offsetx` for an old file whose x and y are the
            // offset (and then ignores a lone `offsety`), so a map shows here as it does there.
            if (!attr(node, "offsetx")) {
                // With offsety="8" alone, both offsets are taken from x and y, and the 8 read
                // above is overwritten.
                l.offsetX = number(node, "x", 0);
                l.offsetY = number(node, "y", 0);
            }
            l.image = image(node.child("image"));
            l.repeatX = boolean(node, "repeatx", false);
            l.repeatY = boolean(node, "repeaty", false);
            break;
        case LayerKind::Group:
            if (depth + 1 >= L.limits().maxGroupDepth)
                ctx.fail("groups nest more than " + std::to_string(L.limits().maxGroupDepth) + " deep");
            // Recurses with the group's own list as the target, so child layers end up in l.layers
            // and not beside the group.
            layers(node, l.layers, depth + 1, m);
            break;
        }
        out.push_back(std::move(l));
    }
}

Map XmlReader::map(xml_node root) {
    // document_element has passed over the XML declaration, DOCTYPE and comments, so this is the
    // real root.
    if (std::string_view(root.name()) != "map") ctx.fail("root element is <" + std::string(root.name()) + ">, expected <map>");
    Map m;
    const std::string orientation = str(root, "orientation");
    // A missing orientation reads as empty and is refused as well.
    if (orientation != "orthogonal") ctx.fail("orientation " + quote(orientation) + " is not supported (only orthogonal)");
    const std::int32_t side = L.limits().maxMapSide;
    m.width = int32(root, "width", 0, 1, side, true);
    m.height = int32(root, "height", 0, 1, side, true);
    m.tileWidth = int32(root, "tilewidth", 0, 1, side, true);
    m.tileHeight = int32(root, "tileheight", 0, 1, side, true);
    m.infinite = boolean(root, "infinite", false);
    m.backgroundColor = color(root, "backgroundcolor");
    m.parallaxOriginX = number(root, "parallaxoriginx", 0);
    m.parallaxOriginY = number(root, "parallaxoriginy", 0);
    m.properties = properties(root);
    // Must precede the layers: tileLayer builds its GidMapper from m.tilesets, and objects are
    // finished with a pointer to the same list.
    tilesetsOf(root, m.tilesets);
    layers(root, m.layers, 0, m);
    return m;
}

// The object is finished with the template's own tilesets, because its gid counts from the
// firstgid values in this document and not from those of a map that uses it.
TemplateData XmlReader::templ(xml_node root) {
    if (std::string_view(root.name()) != "template")
        ctx.fail("root element is <" + std::string(root.name()) + ">, expected <template>");
    TemplateData t;
    tilesetsOf(root, t.tilesets);
    xml_node o = root.child("object");
    if (!o) ctx.fail("template has no <object>");
    // Checked before object() runs, which would load the named template. Templates therefore
    // cannot form chains or refer to themselves.
    if (o.attribute("template")) ctx.fail("a template's object cannot use a template");
    t.object = L.finishObject(object(o, false), ObjectScope{&t.tilesets}, ctx, true);
    return t;
}

// Property elements stand directly under each objecttype, with no properties element around them.
// That is why properties() is not used and its limit and finishing step are repeated here.
std::vector<ObjectType> XmlReader::objectTypes(xml_node root) {
    if (std::string_view(root.name()) != "objecttypes")
        ctx.fail("root element is <" + std::string(root.name()) + ">, expected <objecttypes>");
    std::vector<ObjectType> out;
    for (xml_node t = root.child("objecttype"); t; t = t.next_sibling("objecttype")) {
        ObjectType type;
        type.name = str(t, "name");
        Context::Scope scope(ctx, "object type " + quote(type.name));
        const std::size_t n = countChildren(t, "property");
        if (n > L.limits().maxPropertiesPerList)
            ctx.fail("more than " + std::to_string(L.limits().maxPropertiesPerList) + " properties in one list");
        // Object types write the value as "default".
        for (xml_node p = t.child("property"); p; p = p.next_sibling("property"))
            type.defaults.push_back(property(p, 1, "default"));
        L.finishProperties(type.defaults, ctx);
        out.push_back(std::move(type));
    }
    return out;
}

}  // namespace

// doc is a named local so that it outlives the read; root nodes are only handles into it. The
// other three functions follow the same pattern.
Map readXmlMap(Loader& loader, Context& ctx, std::string_view bytes) {
    XmlReader r(loader, ctx);
    pugi::xml_document doc = r.parse(bytes);
    return r.map(doc.document_element());
}

Tileset readXmlTileset(Loader& loader, Context& ctx, std::string_view bytes) {
    XmlReader r(loader, ctx);
    pugi::xml_document doc = r.parse(bytes);
    xml_node root = doc.document_element();
    // Checked here and not in tilesetBody, which is also called for embedded tilesets that were
    // already found by that name.
    if (std::string_view(root.name()) != "tileset")
        ctx.fail("root element is <" + std::string(root.name()) + ">, expected <tileset>");
    return r.tilesetBody(root);
}

TemplateData readXmlTemplate(Loader& loader, Context& ctx, std::string_view bytes) {
    XmlReader r(loader, ctx);
    pugi::xml_document doc = r.parse(bytes);
    return r.templ(doc.document_element());
}

std::vector<ObjectType> readXmlObjectTypes(Loader& loader, Context& ctx, std::string_view bytes) {
    XmlReader r(loader, ctx);
    pugi::xml_document doc = r.parse(bytes);
    return r.objectTypes(doc.document_element());
}

}  // namespace ledge::content::detail
