// TMJ / TSJ / TJ (and .tiled-project) reading with nlohmann::json.
//
// The parser callback bounds depth and value count while parsing (nlohmann's parser keeps its own
// stack on the heap, so no recursion happens before the bound). Every member is type-checked
// before it is read, so no nlohmann type_error can escape.
#include "TiledDetail.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace ledge::content::detail {

namespace {

using json = nlohmann::json;

std::string cleanMessage(std::string_view what) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
    if (const std::size_t close = what.find("] "); what.substr(0, 1) == "[" && close != std::string_view::npos)
        what.remove_prefix(close + 2);
    std::string out;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative
    // and turn into '?'. Line breaks are replaced too, which keeps a message on one line.
    for (char c : what) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    return out;
}

/// A short form of a value for messages (containers are not dumped: they may be huge).
std::string shown(const json& v) {
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    // The dump of a string includes its quotes, and they count towards the 40 bytes.
    std::string s = cleanMessage(v.dump());
    return s.size() > 40 ? s.substr(0, 40) + "..." : s;
}

// Builds the content types from a parsed JSON tree. The reader keeps only references to the loader
// and the context, so both must outlive it, and pointers returned by get() stay valid only while
// the tree does. Its checks rely on ctx.fail() not returning: the code after a failed check goes
// on as if the check had held, and would read the wrong JSON type otherwise.
class JsonReader {
public:
    JsonReader(Loader& loader, Context& ctx) : L(loader), ctx(ctx) {}

    json parse(std::string_view bytes, bool arrayRoot = false);
    std::vector<ObjectType> objectTypes(const json& root);
    Map map(const json& root);
    Tileset tilesetBody(const json& node);
    TemplateData templ(const json& root);
    Project project(const json& root, std::string& objectTypesFile);
    // A document without "type" is accepted; only a value that is present and different, or not a
    // string, is refused.
    void type(const json& root, std::string_view expected) const {
        if (auto t = get(root, "type"); t && !(t->is_string() && t->get_ref<const std::string&>() == expected))
            ctx.fail("\"type\" is not \"" + std::string(expected) + "\"");
    }

private:
    // Returns a pointer into `o`, or null when the key is absent. find() on a value that is not an
    // object gives end(), so that case also reads as absent.
    const json* get(const json& o, const char* key) const {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    }
    void requireObject(const json& v, std::string_view what) const {
        if (!v.is_object()) ctx.fail(std::string(what) + " is not a JSON object");
    }
    // A missing array counts as an empty one. The static `empty` makes it possible to return a
    // reference in that case too. The size is checked here, before callers reserve memory or loop
    // over the entries.
    const json& array(const json& o, const char* key, std::size_t max) const {
        static const json empty = json::array();
        const json* v = get(o, key);
        if (!v) return empty;
        if (!v->is_array()) ctx.fail("'" + std::string(key) + "' is not an array");
        if (v->size() > max) ctx.fail("'" + std::string(key) + "' has more than " + std::to_string(max) + " entries");
        return *v;
    }
    // Reads an integer within lo..hi, both ends included. The fallback is returned without a range
    // check, so it may lie outside, as with the 0 given for required sizes whose minimum is 1;
    // `required` makes a missing key fail before the fallback is used.
    std::int64_t integer(const json& o, const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi,
                         bool required = false) const {
        const json* v = get(o, key);
        if (!v) {
            if (required) ctx.fail("'" + std::string(key) + "' is missing");
            return fallback;
        }
        bool ok = false;
        std::int64_t x = 0;
        // nlohmann also answers true to is_number_integer() for unsigned values, so these must be
        // tested first. A value such as 18446744073709551615 exceeds `hi` while still unsigned;
        // converted first, it would become -1 and could pass a range that allows negatives. A
        // number written as 1.0 is a float, matches neither branch, and is refused.
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            ok = u <= std::uint64_t(hi);
            x = static_cast<std::int64_t>(u);
        } else if (v->is_number_integer()) {
            x = v->get<std::int64_t>();
            ok = true;
        }
        if (!ok || x < lo || x > hi)
            ctx.fail("'" + std::string(key) + "' = " + shown(*v) +
                     " is not an integer in " + std::to_string(lo) + ".." + std::to_string(hi));
        return x;
    }
    // The cast relies on the caller passing lo and hi that both fit in 32 bits.
    std::int32_t int32(const json& o, const char* key, std::int32_t fallback, std::int64_t lo, std::int64_t hi,
                       bool required = false) const {
        return static_cast<std::int32_t>(integer(o, key, fallback, lo, hi, required));
    }
    // Integers are accepted as well, so "x": 5 and "x": 5.0 read the same.
    double number(const json& o, const char* key, double fallback) const {
        const json* v = get(o, key);
        if (!v) return fallback;
        if (!v->is_number()) ctx.fail("'" + std::string(key) + "' is not a number");
        const double d = v->get<double>();
        if (!std::isfinite(d)) ctx.fail("'" + std::string(key) + "' is not finite");
        return d;
    }
    bool boolean(const json& o, const char* key, bool fallback) const {
        const json* v = get(o, key);
        if (!v) return fallback;
        if (!v->is_boolean()) ctx.fail("'" + std::string(key) + "' is not a boolean");
        return v->get<bool>();
    }
    // The fallback replaces a missing key only. A key present with an empty string returns that
    // empty string.
    std::string str(const json& o, const char* key, std::string fallback = {}) const {
        const json* v = get(o, key);
        if (!v) return fallback;
        if (!v->is_string()) ctx.fail("'" + std::string(key) + "' is not a string");
        return v->get<std::string>();
    }
    // A missing key and an empty string both mean that no colour is set; any other text must
    // parse.
    std::optional<Color> color(const json& o, const char* key) const {
        const std::string s = str(o, key);
        if (s.empty()) return std::nullopt;
        auto c = parseColor(s);
        if (!c) ctx.fail("'" + std::string(key) + "' = " + quote(s) + " is not a colour");
        return c;
    }

    Properties properties(const json& owner);
    Property property(const json& p, std::size_t depth);
    Properties members(const json& object, std::size_t depth);
    void value(Property& p, const json& v, std::size_t depth);
    Image image(const json& o, const char* key, const char* width, const char* height, const char* trans);
    void tilesetsOf(const json& list, std::vector<MapTileset>& out);
    Tile tile(const json& node);
    void oldTiles(Tileset& t, const json& tiles, const json* properties, const json* types);
    void layers(const json& list, std::vector<Layer>& out, std::size_t depth, Map& m);
    void layer(const json& node, std::vector<Layer>& out, std::size_t depth, Map& m);
    Properties oldProperties(const json& values, const json* types);
    void tileLayer(const json& node, Layer& l, Map& m);
    std::vector<std::uint32_t> data(const json* d, const json& layer, std::size_t count);
    ParsedObject object(const json& node, bool inTileset);
    std::vector<Point> points(const json& list);

    Loader& L;
    Context& ctx;
};

// Parses the whole document and checks the kind of its root, so the readers that take `root` need
// not repeat that check. The limits are applied during the parse, before an oversized tree has
// been built.
json JsonReader::parse(std::string_view bytes, bool arrayRoot) {
    std::size_t nodes = 0;
    const Limits& lim = L.limits();
    auto bound = [&](int depth, json::parse_event_t event, json&) {
        // The depth passed for a start event is that of the enclosing containers, 0 for the root,
        // hence `>=`. With a limit of 2, [[1]] passes and the third bracket of [[[1]]] fails.
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            std::size_t(depth) >= lim.maxNesting)
            ctx.fail("JSON nests deeper than " + std::to_string(lim.maxNesting) + " levels");
        // Containers are counted when they end and keys are not counted: {"a": [1, 2]} makes 4,
        // the two numbers, the array and the object.
        if (event == json::parse_event_t::value || event == json::parse_event_t::object_end ||
            event == json::parse_event_t::array_end) {
            if (++nodes > lim.maxJsonValues)
                ctx.fail("JSON has more than " + std::to_string(lim.maxJsonValues) + " values");
        }
        // Returning false would make nlohmann drop the value from the tree without any error.
        return true;
    };
    try {
        // The last two arguments turn exceptions on, which the catch below needs, and make
        // comments in the input a syntax error.
        json root = json::parse(bytes.begin(), bytes.end(), bound, true, false);
        if (arrayRoot) {
            if (!root.is_array()) ctx.fail("the document is not a JSON array");
        } else {
            requireObject(root, "the document");
        }
        return root;
    } catch (const json::exception& e) {
        ctx.fail("JSON " + cleanMessage(e.what()));
    }
}

// Stores `v` in the field that belongs to p.type, so the caller must set the type first. `depth`
// is the class nesting level of `p` and matters for class values only, where members() and value()
// call each other.
void JsonReader::value(Property& p, const json& v, std::size_t depth) {
    auto bad = [&](const char* what) { ctx.fail(std::string(propertyTypeName(p.type)) + " value " +
                                                shown(v) + " " + what); };
    switch (p.type) {
    case PropertyType::String:
        if (!v.is_string()) bad("is not a string");
        p.stringValue = v.get<std::string>();
        break;
    case PropertyType::Int:
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // half of the range has its own test. 2147483648 fails both and is reported as out of
        // range, while 1.5 is reported as not an integer.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(INT32_MAX)) p.intValue = v.get<std::int32_t>();
        else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= INT32_MIN &&
                 v.get<std::int64_t>() <= INT32_MAX) p.intValue = v.get<std::int32_t>();
        else bad(v.is_number_integer() ? "is out of range" : "is not an integer");
        break;
    case PropertyType::Float:
        if (!v.is_number() || !std::isfinite(v.get<double>())) bad("is not a finite number");
        p.floatValue = v.get<double>();
        break;
    case PropertyType::Bool:
        if (!v.is_boolean()) bad("is not true or false");
        p.boolValue = v.get<bool>();
        break;
    case PropertyType::Color: {
        if (!v.is_string()) bad("is not a colour string");
        const std::string& s = v.get_ref<const std::string&>();
        // An empty string is a valid colour property with no colour; colorValue is then left as it
        // was.
        if (!s.empty()) {
            p.colorValue = parseColor(s);
            if (!p.colorValue) bad("is not #AARRGGBB or #RRGGBB");
        }
        break;
    }
    case PropertyType::File:
        if (!v.is_string()) bad("is not a path");
        // The path goes through the loader together with the context, and what is stored is the
        // loader's result, not the text from the file.
        p.stringValue = L.fileProperty(ctx, v.get_ref<const std::string&>());
        break;
    case PropertyType::Object:
        // 0 passes this test. Whether an object with the id exists is not checked here.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > UINT32_MAX) bad("is not an object id");
        p.objectValue = v.get<std::uint32_t>();
        break;
    case PropertyType::Class:
        // members() itself refuses a value that is not an object, so no test is needed here.
        p.members = members(v, depth + 1);
        break;
    }
}

// JSON class values carry no member types: they are inferred here (and fixed by a project).
Properties JsonReader::members(const json& object, std::size_t depth) {
    if (!object.is_object()) ctx.fail("class value is not a JSON object");
    if (object.size() > L.limits().maxPropertiesPerList)
        ctx.fail("more than " + std::to_string(L.limits().maxPropertiesPerList) + " properties in one list");
    Properties out;
    out.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        Property m;
        m.name = it.key();
        Context::Scope scope(ctx, "member " + quote(m.name));
        // A property in a list has depth 1 and the members of its class value have depth 2. With a
        // limit of 2, a class among those members is read, but its first member has depth 3 and
        // fails. This bound also limits the recursion between value() and members().
        if (depth > L.limits().maxClassDepth)
            ctx.fail("class properties nest more than " + std::to_string(L.limits().maxClassDepth) + " deep");
        const json& v = it.value();
        // The integer test must come before the general number test, which integers pass too: 3
        // becomes an Int and 3.0 a Float. Null and arrays match no branch and fail.
        if (v.is_boolean()) m.type = PropertyType::Bool;
        else if (v.is_number_integer()) m.type = PropertyType::Int;
        else if (v.is_number()) m.type = PropertyType::Float;
        else if (v.is_string()) m.type = PropertyType::String;
        else if (v.is_object()) m.type = PropertyType::Class;
        else ctx.fail("member value is neither a number, string, boolean nor object");
        // The type chosen above always suits the value's kind, but value() can still refuse it,
        // for instance an integer beyond 32 bits.
        value(m, v, depth);
        out.push_back(std::move(m));
    }
    return out;
}

// Reads one entry of a property list, or one member of a class in a project file. The name is read
// first so that later failures can mention it.
Property JsonReader::property(const json& node, std::size_t depth) {
    requireObject(node, "a property");
    Property p;
    p.name = str(node, "name");
    Context::Scope scope(ctx, "property " + quote(p.name));
    if (depth > L.limits().maxClassDepth)
        ctx.fail("class properties nest more than " + std::to_string(L.limits().maxClassDepth) + " deep");
    const std::string typeName = str(node, "type");
    auto type = parsePropertyType(typeName);
    if (!type) ctx.fail("unknown property type " + quote(typeName));
    p.type = *type;
    // Maps write "propertytype", project files "propertyType".
    p.propertyType = str(node, "propertytype", str(node, "propertyType"));
    const json* v = get(node, "value");
    // Only a class may come without a value; it is then returned with no members set.
    if (!v) {
        if (p.type != PropertyType::Class) ctx.fail("property has no value");
        return p;
    }
    value(p, *v, depth);
    return p;
}

// Before Tiled 1.2 properties were an object of values, their types in a sibling object
// ("propertytypes", or per tile "tilepropertytypes"); Tiled 1.8 still reads them.
Properties JsonReader::oldProperties(const json& values, const json* types) {
    // The result has not been through finishProperties(): both callers do that themselves.
    if (values.size() > L.limits().maxPropertiesPerList)
        ctx.fail("more than " + std::to_string(L.limits().maxPropertiesPerList) + " properties in one list");
    if (types && !types->is_object()) ctx.fail("property types are not a JSON object");
    Properties out;
    for (auto it = values.begin(); it != values.end(); ++it) {
        Property p;
        p.name = it.key();
        Context::Scope scope(ctx, "property " + quote(p.name));
        const json& v = it.value();
        // The type guessed from the value is used only if `types` has no entry for the name. Null,
        // arrays and objects are guessed as "string", and value() then refuses them unless the
        // table names a type that fits.
        std::string typeName = v.is_boolean() ? "bool" : v.is_number_integer() ? "int" : v.is_number() ? "float" : "string";
        if (types)
            if (auto t = types->find(p.name); t != types->end()) {
                if (!t->is_string()) ctx.fail("property type is not a string");
                // The table wins over the guess: a value of 3 listed as "float" is read as a
                // Float, which accepts integers.
                typeName = t->get<std::string>();
            }
        auto type = parsePropertyType(typeName);
        // Classes are refused here even though parsePropertyType() knows them, so nothing nests in
        // this form and the depth of 1 below is enough.
        if (!type || *type == PropertyType::Class) ctx.fail("unknown property type " + quote(typeName));
        p.type = *type;
        value(p, v, 1);
        out.push_back(std::move(p));
    }
    return out;
}

// Reads the properties of any owner in either form, an object of values or an array of entries. A
// missing key goes through array() and gives an empty list. Both ways end in finishProperties(),
// so callers must not call it again.
Properties JsonReader::properties(const json& owner) {
    if (const json* values = get(owner, "properties"); values && values->is_object()) {
        Properties out = oldProperties(*values, get(owner, "propertytypes"));
        L.finishProperties(out, ctx);
        return out;
    }
    const json& list = array(owner, "properties", L.limits().maxPropertiesPerList);
    Properties out;
    out.reserve(list.size());
    for (const json& p : list) out.push_back(property(p, 1));
    L.finishProperties(out, ctx);
    return out;
}

Image JsonReader::image(const json& o, const char* key, const char* width, const char* height, const char* trans) {
    Image img;
    const std::string source = str(o, key);
    // Without a source the default image is returned, and the size and transparent colour are not
    // even read.
    if (source.empty()) return img;
    img.source = L.image(ctx, source);
    img.width = int32(o, width, 0, 0, L.limits().maxMapSide * 64);
    img.height = int32(o, height, 0, 0, L.limits().maxMapSide * 64);
    // Tiles pass null for `trans`, as they have no such key; tilesets and image layers pass its
    // name.
    if (trans) img.transparent = color(o, trans);
    return img;
}

// Also used by oldTiles(), which adds the "id" that this method requires.
Tile JsonReader::tile(const json& node) {
    requireObject(node, "a tile");
    Tile t;
    t.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, L.limits().maxTileCount - 1, true));
    Context::Scope scope(ctx, "tile " + std::to_string(t.id));
    // "class" is preferred and "type" is the fallback. The fallback is an argument and so is
    // evaluated first: a "type" that is not a string fails even when "class" is present.
    t.type = str(node, "class", str(node, "type"));
    t.probability = number(node, "probability", 1);
    t.properties = properties(node);
    t.image = image(node, "image", "imagewidth", "imageheight", nullptr);
    if (const json* group = get(node, "objectgroup")) {
        requireObject(*group, "'objectgroup'");
        // Collision shapes are read with `inTileset` set, which refuses templates, and with an
        // empty ObjectScope, as no tileset list exists at this point.
        for (const json& o : array(*group, "objects", L.limits().maxObjects))
            t.collision.push_back(L.finishObject(object(o, true), ObjectScope{}, ctx));
    }
    const json& frames = array(node, "animation", L.limits().maxFrames);
    // The budget is charged before memory is reserved. array() bounds the frames of one tile,
    // while the budget belongs to the loader.
    L.budget.frames(frames.size(), ctx);
    t.animation.reserve(frames.size());
    for (const json& f : frames) {
        requireObject(f, "an animation frame");
        // The frame's tile id is held to the general limit here, not to the tile count of this
        // tileset.
        t.animation.push_back({static_cast<std::uint32_t>(integer(f, "tileid", 0, 0, L.limits().maxTileCount - 1, true)),
                               static_cast<std::uint32_t>(integer(f, "duration", 0, 0, UINT32_MAX, true))});
    }
    return t;
}

// Before Tiled 1.2 a tileset's tiles were an object keyed by tile id, their properties apart.
void JsonReader::oldTiles(Tileset& t, const json& tiles, const json* properties, const json* types) {
    // Adds tiles and properties to `t`, which may already hold tiles: tilesetBody() also calls
    // this with an empty `tiles` object just to merge "tileproperties".
    if (tiles.size() > L.limits().maxTilesWithData || (properties && properties->size() > L.limits().maxTilesWithData))
        ctx.fail("more than " + std::to_string(L.limits().maxTilesWithData) + " tiles with data");
    // Object keys are text, so the id must be parsed and checked against the same range that
    // tile() applies to its "id".
    const auto idOf = [&](const std::string& key) {
        const auto id = parseInteger(key);
        if (!id || *id < 0 || *id >= L.limits().maxTileCount) ctx.fail("tile id " + quote(key) + " is not a tile id");
        return std::uint32_t(*id);
    };
    for (auto it = tiles.begin(); it != tiles.end(); ++it) {
        requireObject(it.value(), "a tile");
        // A copy is made because the tree is const. The key overrides any "id" inside the tile,
        // and tile() can then be used unchanged.
        json withId = it.value();
        withId["id"] = idOf(it.key());
        t.tiles.push_back(tile(withId));
    }
    if (!properties) return;
    if (!properties->is_object()) ctx.fail("'tileproperties' is not a JSON object");
    // Maps a tile id to its position in t.tiles. Positions stay valid while the vector grows,
    // where pointers or references would not. If an id occurs twice, emplace() keeps the first.
    std::map<std::uint32_t, std::size_t> index;
    for (std::size_t i = 0; i < t.tiles.size(); ++i) index.emplace(t.tiles[i].id, i);
    for (auto it = properties->begin(); it != properties->end(); ++it) {
        const std::uint32_t id = idOf(it.key());
        Context::Scope scope(ctx, "tile " + std::to_string(id));
        requireObject(it.value(), "tile properties");
        // A type table that is not an object is ignored at this level; the types are then guessed
        // from the values.
        const json* tileTypes = nullptr;
        if (types && types->is_object())
            if (auto k = types->find(it.key()); k != types->end()) tileTypes = &*k;
        Properties props = oldProperties(it.value(), tileTypes);
        L.finishProperties(props, ctx);
        // The position offered is where a new tile would go. With tile 3 at position 0, properties
        // for "3" find 0, and those for "7" insert position 1 and add a tile with only an id.
        auto [at, added] = index.emplace(id, t.tiles.size());
        if (added) {
            t.tiles.push_back(Tile{});
            t.tiles.back().id = id;
        }
        // Appended, not replaced: the tile may already have properties of its own.
        Properties& into = t.tiles[at->second].properties;
        into.insert(into.end(), props.begin(), props.end());
    }
}

// Reads a tileset that stands in its own file or is embedded in a map or template. It does not
// look at "type" or "firstgid", which are left to the callers.
Tileset JsonReader::tilesetBody(const json& node) {
    Tileset t;
    t.name = str(node, "name");
    const std::int32_t side = L.limits().maxMapSide;
    t.tileWidth = int32(node, "tilewidth", 0, 1, side, true);
    t.tileHeight = int32(node, "tileheight", 0, 1, side, true);
    t.spacing = int32(node, "spacing", 0, 0, side);
    t.margin = int32(node, "margin", 0, 0, side);
    // Tile count and columns may be missing and are then 0, unlike the tile size, which is
    // required and at least 1.
    t.tileCount = int32(node, "tilecount", 0, 0, L.limits().maxTileCount);
    t.columns = int32(node, "columns", 0, 0, L.limits().maxTileCount);
    t.objectAlignment = str(node, "objectalignment", "unspecified");
    if (const json* off = get(node, "tileoffset")) {
        requireObject(*off, "'tileoffset'");
        t.tileOffsetX = int32(*off, "x", 0, -side, side);
        t.tileOffsetY = int32(*off, "y", 0, -side, side);
    }
    t.properties = properties(node);
    t.image = image(node, "image", "imagewidth", "imageheight", "transparentcolor");
    // An object means the old form keyed by id, anything else must be an array. Either form may be
    // joined by a separate "tileproperties".
    if (const json* old = get(node, "tiles"); old && old->is_object()) {
        oldTiles(t, *old, get(node, "tileproperties"), get(node, "tilepropertytypes"));
    } else {
        const json& tiles = array(node, "tiles", L.limits().maxTilesWithData);
        t.tiles.reserve(tiles.size());
        for (const json& c : tiles) t.tiles.push_back(tile(c));
        if (const json* props = get(node, "tileproperties")) oldTiles(t, json::object(), props, get(node, "tilepropertytypes"));
    }
    // Must stay last, so that the loader sees the tiles and properties from every source above.
    L.finishTileset(t, ctx);
    return t;
}

void JsonReader::tilesetsOf(const json& list, std::vector<MapTileset>& out) {
    for (const json& ts : list) {
        requireObject(ts, "a tileset");
        // out.size() is the index the new tileset will get, so this also keeps every index below
        // TileRef::kNone.
        if (out.size() >= std::min<std::size_t>(L.limits().maxTilesets, TileRef::kNone))
            ctx.fail("too many tilesets (limit " + std::to_string(L.limits().maxTilesets) + ")");
        MapTileset m;
        // The range starts at 1 and leaves the top four of the 32 bits clear, where Tiled keeps
        // the flip and rotation flags of a tile id.
        m.firstGid = static_cast<std::uint32_t>(integer(ts, "firstgid", 0, 1, 0x0FFFFFFF, true));
        // The presence of the key decides, not its content: an empty "source" still goes to the
        // loader and is not taken as an embedded tileset.
        if (get(ts, "source")) {
            const std::string source = str(ts, "source");
            Context::Scope scope(ctx, "tileset " + quote(source));
            // The loader hands out the tileset as a pointer, where an embedded one is owned by
            // this entry from the start.
            m.tileset = L.externalTileset(ctx, source);
        } else {
            Context::Scope scope(ctx, "tileset " + quote(str(ts, "name")));
            m.tileset = std::make_shared<Tileset>(tilesetBody(ts));
        }
        out.push_back(std::move(m));
    }
    // The order can only be checked once the whole list has been read.
    L.checkTilesetOrder(out, ctx);
}

std::vector<Point> JsonReader::points(const json& list) {
    if (!list.is_array()) ctx.fail("points are not an array");
    // The value is passed directly rather than by key, so the checks of array() are repeated here.
    // The budget is charged after the limit and before memory is reserved.
    if (list.size() > L.limits().maxPointsPerObject)
        ctx.fail("more than " + std::to_string(L.limits().maxPointsPerObject) + " points");
    L.budget.points(list.size(), ctx);
    std::vector<Point> out;
    out.reserve(list.size());
    for (const json& p : list) {
        requireObject(p, "a point");
        out.push_back({number(p, "x", 0), number(p, "y", 0)});
    }
    return out;
}

// Returns the object as written, not yet final: the gid is still raw and a template is only
// attached. Each caller passes the result to finishObject() together with the tilesets that apply.
// `present` records which keys occurred, so that "visible": true can be told from a missing key
// that has the same default.
ParsedObject JsonReader::object(const json& node, bool inTileset) {
    requireObject(node, "an object");
    ParsedObject p;
    Object& o = p.object;
    o.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, UINT32_MAX));
    // Looked up without a type check so that the scope can be opened first; a name of the wrong
    // type then fails further down, with the object's place in the message.
    const json* name = get(node, "name");
    Context::Scope scope(ctx, objectPlace(name && name->is_string() ? name->get_ref<const std::string&>() : "", o.id));
    L.budget.objects(1, ctx);
    if (get(node, "template")) {
        // Refused before the loader is asked for the template file.
        if (inTileset) ctx.fail("template instances are not supported here");
        p.templ = L.templateFile(ctx, str(node, "template"));
    }
    // Sets the bit and returns true only when the key exists, so the reads below leave absent
    // fields at the defaults of Object.
    auto mark = [&](const char* key, ObjectField f) {
        if (!get(node, key)) return false;
        p.present |= f;
        return true;
    };
    if (mark("name", FieldName)) o.name = str(node, "name");
    // "type" is looked at only if "class" is absent; both set the same bit.
    if (mark("class", FieldType)) o.type = str(node, "class");
    else if (mark("type", FieldType)) o.type = str(node, "type");
    // Position and id get no bit in `present`.
    o.x = number(node, "x", 0);
    o.y = number(node, "y", 0);
    if (mark("width", FieldWidth)) o.width = number(node, "width", 0);
    if (mark("height", FieldHeight)) o.height = number(node, "height", 0);
    if (mark("rotation", FieldRotation)) o.rotation = number(node, "rotation", 0);
    if (mark("visible", FieldVisible)) o.visible = boolean(node, "visible", true);
    if (mark("gid", FieldGid)) p.gid = static_cast<std::uint32_t>(integer(node, "gid", 0, 0, UINT32_MAX));
    // "ellipse": false does not count as a shape, so the bit stays clear. If several shape keys
    // occur, the last one tested wins: point over ellipse, then polygon or polyline, then text.
    auto shape = [&](ObjectShape s) {
        o.shape = s;
        p.present |= FieldShape;
    };
    if (boolean(node, "ellipse", false)) shape(ObjectShape::Ellipse);
    if (boolean(node, "point", false)) shape(ObjectShape::Point);
    if (const json* poly = get(node, "polygon")) {
        shape(ObjectShape::Polygon);
        o.points = points(*poly);
    } else if (const json* line = get(node, "polyline")) {
        shape(ObjectShape::Polyline);
        o.points = points(*line);
    }
    if (const json* text = get(node, "text")) {
        requireObject(*text, "'text'");
        shape(ObjectShape::Text);
        // `t` already holds the defaults of Text, and most reads below pass its current value as
        // the fallback, so a missing key changes nothing. A missing or empty colour keeps the
        // default as well.
        Text& t = o.text;
        t.text = str(*text, "text");
        t.fontFamily = str(*text, "fontfamily", t.fontFamily);
        t.pixelSize = int32(*text, "pixelsize", t.pixelSize, 1, 1 << 16);
        t.wrap = boolean(*text, "wrap", false);
        t.bold = boolean(*text, "bold", false);
        t.italic = boolean(*text, "italic", false);
        t.underline = boolean(*text, "underline", false);
        t.strikeout = boolean(*text, "strikeout", false);
        t.kerning = boolean(*text, "kerning", true);
        t.color = color(*text, "color").value_or(t.color);
        t.hAlign = str(*text, "halign", t.hAlign);
        t.vAlign = str(*text, "valign", t.vAlign);
    }
    o.properties = properties(node);
    return p;
}

// `d`: the layer's or chunk's "data"; encoding and compression are the layer's.
std::vector<std::uint32_t> JsonReader::data(const json* d, const json& layer, std::size_t count) {
    // Returns exactly `count` raw ids from an array; for base64 text the count is passed on to
    // decodeTileData(). `d` may be null, so callers can pass the result of get() directly.
    if (!d) ctx.fail("tile data is missing");
    // The encoding comes from `layer` even when `d` belongs to a chunk. "csv", the default, stands
    // for a plain JSON array here, and text in that encoding is refused.
    const std::string encoding = str(layer, "encoding", "csv"), compression = str(layer, "compression");
    if (d->is_string()) {
        if (encoding != "base64") ctx.fail("string tile data needs \"encoding\": \"base64\"");
        return decodeTileData(encoding, compression, d->get_ref<const std::string&>(), count, ctx);
    }
    if (!d->is_array()) ctx.fail("tile data is neither an array nor a string");
    if (encoding != "csv" || !compression.empty()) ctx.fail("array tile data must be unencoded and uncompressed");
    // Checked before the loop, so the reserved memory is exactly what is filled.
    if (d->size() != count)
        ctx.fail("tile data has " + std::to_string(d->size()) + " values, expected " + std::to_string(count));
    std::vector<std::uint32_t> gids;
    gids.reserve(count);
    for (const json& v : *d) {
        // Negative numbers are stored as signed and fail the first test; floats fail it too. The
        // message counts from 1, so the first value is #1.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > UINT32_MAX)
            ctx.fail("tile data value #" + std::to_string(gids.size() + 1) + " " + shown(v) +
                     " is not a 32-bit tile id");
        gids.push_back(v.get<std::uint32_t>());
    }
    return gids;
}

void JsonReader::tileLayer(const json& node, Layer& l, Map& m) {
    // Built from the tilesets read so far, which is why map() reads all of them before any layer.
    const GidMapper mapper(m.tilesets);
    // The "chunks" key selects this branch; the map's "infinite" flag is not consulted.
    if (get(node, "chunks")) {
        const json& list = array(node, "chunks", L.limits().maxChunks);
        std::vector<Chunk> chunks;
        chunks.reserve(list.size());
        for (const json& c : list) {
            requireObject(c, "a chunk");
            Chunk ch;
            // Chunk positions may be negative and use the full 32-bit range, while the sizes are
            // limited.
            ch.x = int32(c, "x", 0, INT32_MIN, INT32_MAX, true);
            ch.y = int32(c, "y", 0, INT32_MIN, INT32_MAX, true);
            Context::Scope scope(ctx, "chunk at " + std::to_string(ch.x) + "," + std::to_string(ch.y));
            ch.width = int32(c, "width", 0, 1, L.limits().maxMapSide, true);
            ch.height = int32(c, "height", 0, 1, L.limits().maxMapSide, true);
            checkGridSize(ch.width, ch.height, L.limits(), ctx);
            // The product is formed in 64 bits because two 32-bit sides can overflow: 65536 by
            // 65536 is 4294967296. The size check and the budget both come before the cells are
            // decoded.
            L.budget.cells(std::uint64_t(ch.width) * std::uint64_t(ch.height), ctx);
            ch.cells = resolveCells(data(get(c, "data"), node, std::size_t(ch.width) * std::size_t(ch.height)), mapper, ctx);
            chunks.push_back(std::move(ch));
        }
        // Chunks are merged only when all are known, since each carries its own position and size.
        l.tiles = mergeChunks(std::move(chunks), L, ctx);
        return;
    }
    const std::int32_t side = L.limits().maxMapSide;
    // The grid takes its size from the layer, not from the map. A layer larger than the map goes
    // to warnLargerThanMap() and is still read.
    TileGrid& g = l.tiles;
    g.width = int32(node, "width", 0, 1, side, true);
    g.height = int32(node, "height", 0, 1, side, true);
    g.originX = int32(node, "x", 0, -side, side);
    g.originY = int32(node, "y", 0, -side, side);
    checkGridSize(g.width, g.height, L.limits(), ctx);
    warnLargerThanMap(L, g, m, ctx);
    const std::size_t count = std::size_t(g.width) * std::size_t(g.height);
    L.budget.cells(count, ctx);
    g.cells = resolveCells(data(get(node, "data"), node, count), mapper, ctx);
}

void JsonReader::layers(const json& list, std::vector<Layer>& out, std::size_t depth, Map& m) {
    // Each layer gets its own recover() call, and layer() appends to `out` only as its last step,
    // so a failure partway leaves no half-read layer behind.
    for (const json& node : list) L.recover([&] { layer(node, out, depth, m); });
}

// Reads one layer of any kind into a local and moves it into `out` at the end. `m` supplies the
// tilesets and the map size; `out` is either m.layers or the list of the enclosing group. A group
// comes back here through layers(), so its children are complete before the group itself is
// appended.
void JsonReader::layer(const json& node, std::vector<Layer>& out, std::size_t depth, Map& m) {
    {
        requireObject(node, "a layer");
        // Charged for every layer, nested ones included, because array() limits each list
        // separately.
        L.budget.layer(ctx);
        Layer l;
        l.id = static_cast<std::uint32_t>(integer(node, "id", 0, 0, UINT32_MAX));
        l.name = str(node, "name");
        // Opened as soon as name and id are known, so that failures below name the layer. The kind
        // is settled before the common fields, which are read the same way for all four kinds.
        Context::Scope scope(ctx, layerPlace(l.name, l.id));
        const std::string kind = str(node, "type");
        if (kind == "tilelayer") l.kind = LayerKind::Tiles;
        else if (kind == "objectgroup") l.kind = LayerKind::Objects;
        else if (kind == "imagelayer") l.kind = LayerKind::Image;
        else if (kind == "group") l.kind = LayerKind::Group;
        else ctx.fail("unknown layer type " + quote(kind));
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
            // Objects have a recover() call of their own inside the layer's: the object is pushed
            // only after finishObject() has returned, so a bad one adds nothing to the list.
            for (const json& o : array(node, "objects", L.limits().maxObjects))
                L.recover([&] { l.objects.push_back(L.finishObject(object(o, false), ObjectScope{&m.tilesets}, ctx)); });
            break;
        case LayerKind::Image:
            l.image = image(node, "image", "imagewidth", "imageheight", "transparentcolor");
            l.repeatX = boolean(node, "repeatx", false);
            l.repeatY = boolean(node, "repeaty", false);
            break;
        case LayerKind::Group:
            // Layers at the top have depth 0. depth + 1 is the depth of this group's children and
            // must stay below the limit, which also bounds the recursion.
            if (depth + 1 >= L.limits().maxGroupDepth)
                ctx.fail("groups nest more than " + std::to_string(L.limits().maxGroupDepth) + " deep");
            layers(array(node, "layers", L.limits().maxLayers), l.layers, depth + 1, m);
            break;
        }
        out.push_back(std::move(l));
    }
}

Map JsonReader::map(const json& root) {
    type(root, "map");
    Map m;
    // A missing orientation reads as an empty string and is refused like any unsupported one.
    const std::string orientation = str(root, "orientation");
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
    // The tilesets must be complete before the layers: tile layers build their id mapper from
    // m.tilesets, and objects receive a pointer to it.
    tilesetsOf(array(root, "tilesets", L.limits().maxTilesets), m.tilesets);
    layers(array(root, "layers", L.limits().maxLayers), m.layers, 0, m);
    return m;
}

TemplateData JsonReader::templ(const json& root) {
    type(root, "template");
    TemplateData t;
    // A template has at most one tileset, given directly. It is wrapped in an array of one so that
    // tilesetsOf() can apply its usual checks.
    if (const json* ts = get(root, "tileset")) tilesetsOf(json::array({*ts}), t.tilesets);
    const json* o = get(root, "object");
    if (!o) ctx.fail("template has no \"object\"");
    requireObject(*o, "\"object\"");
    // Without this check object() would ask the loader for the other template, and templates could
    // refer to each other in a circle.
    if (o->contains("template")) ctx.fail("a template's object cannot use a template");
    // The gid is resolved against the template's own tilesets, not those of the map that uses it.
    // The other callers omit the last argument.
    t.object = L.finishObject(object(*o, false), ObjectScope{&t.tilesets}, ctx, true);
    return t;
}

// Tiled's JSON object types file: [{"name", "color", "properties": [{"name", "type", "value"}]}].
std::vector<ObjectType> JsonReader::objectTypes(const json& root) {
    std::vector<ObjectType> out;
    // The root is known to be an array, since readJsonObjectTypes() asks parse() for one. Its size
    // is limited here because the entries are not fetched through array().
    if (root.size() > L.limits().maxPropertiesPerList)
        ctx.fail("more than " + std::to_string(L.limits().maxPropertiesPerList) + " object types");
    for (const json& t : root) {
        requireObject(t, "an object type");
        ObjectType type;
        type.name = str(t, "name");
        Context::Scope scope(ctx, "object type " + quote(type.name));
        // An entry without "properties" is kept, with no defaults. The "color" of an entry is not
        // read.
        type.defaults = properties(t);
        out.push_back(std::move(type));
    }
    return out;
}

// Collects the enums and classes of a project. The name of an object types file is only passed
// back through `objectTypesFile`, which becomes empty when the key is missing; opening that file
// is left to the caller.
Project JsonReader::project(const json& root, std::string& objectTypesFile) {
    Project p;
    objectTypesFile = str(root, "objectTypesFile");
    for (const json& t : array(root, "propertyTypes", 4096)) {
        requireObject(t, "a property type");
        const std::string name = str(t, "name");
        Context::Scope scope(ctx, "property type " + quote(name));
        // Tiled 1.7 projects had enums only, written without a "type".
        const std::string kind = str(t, "type", "enum");
        if (kind == "enum") {
            EnumType e;
            e.name = name;
            const std::string storage = str(t, "storageType", "string");
            if (storage != "string" && storage != "int") ctx.fail("unknown storageType " + quote(storage));
            // This only records how values are stored. The entries of "values" are names and must
            // be strings in both cases.
            e.intStorage = storage == "int";
            e.valuesAsFlags = boolean(t, "valuesAsFlags", false);
            for (const json& v : array(t, "values", 4096)) {
                if (!v.is_string()) ctx.fail("enum value is not a string");
                e.values.push_back(v.get<std::string>());
            }
            p.enums.push_back(std::move(e));
        } else if (kind == "class") {
            ClassType c;
            c.name = name;
            const json& list = array(t, "members", L.limits().maxPropertiesPerList);
            // Members use the same entry format as properties in a list and start at depth 1 as
            // well, so class values within them meet the same nesting limit.
            for (const json& m : list) c.members.push_back(property(m, 1));
            L.finishProperties(c.members, ctx);
            // Tiled 1.9 and later keep object types as classes an object may use.
            for (const json& use : array(t, "useAs", 16))
                if (use.is_string() && use.get<std::string>() == "object") c.usedByObjects = true;
            p.classes.push_back(std::move(c));
        } else {
            // An unknown kind fails the whole project, as there is no recover() in this method.
            ctx.fail("unknown property type kind " + quote(kind));
        }
    }
    return p;
}

}  // namespace

// Like the readers below, this keeps the tree in a local for the whole call, because the reader
// works with pointers into it. What is returned holds its own data.
Map readJsonMap(Loader& loader, Context& ctx, std::string_view bytes) {
    JsonReader r(loader, ctx);
    const json root = r.parse(bytes);
    return r.map(root);
}

Tileset readJsonTileset(Loader& loader, Context& ctx, std::string_view bytes) {
    JsonReader r(loader, ctx);
    const json root = r.parse(bytes);
    // Checked here and not in tilesetBody(), which also serves tilesets embedded in maps and
    // templates.
    r.type(root, "tileset");
    return r.tilesetBody(root);
}

TemplateData readJsonTemplate(Loader& loader, Context& ctx, std::string_view bytes) {
    JsonReader r(loader, ctx);
    const json root = r.parse(bytes);
    return r.templ(root);
}

std::vector<ObjectType> readJsonObjectTypes(Loader& loader, Context& ctx, std::string_view bytes) {
    JsonReader r(loader, ctx);
    // The only document whose root must be an array; the other readers require an object.
    const json root = r.parse(bytes, true);
    return r.objectTypes(root);
}

// Does not check "type": a project is recognised by the caller's choice of this function alone.
Project readJsonProject(Loader& loader, Context& ctx, std::string_view bytes, std::string& objectTypesFile) {
    JsonReader r(loader, ctx);
    const json root = r.parse(bytes);
    return r.project(root, objectTypesFile);
}

}  // namespace ledge::content::detail
