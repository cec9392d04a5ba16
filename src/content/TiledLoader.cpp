// The format-neutral half of loading: file access, caches and cycles, templates, gids of objects,
// tileset checks and project resolution. The TMX and TMJ readers call back into it.
#include "TiledDetail.h"

#include <algorithm>

namespace ledge::content {

namespace detail {

namespace {

/// Properties by name, for lists that may hold thousands (first of equal names wins).
class NameIndex {
public:
    // The entries hold views and pointers into `list`, so the list must outlive the index and must
    // not grow or move while the index is in use.
    explicit NameIndex(const Properties& list) {
        entries_.reserve(list.size());
        for (const Property& p : list) entries_.push_back({p.name, &p});
        // The stable sort keeps equal names in list order and lower_bound lands on the first of
        // them. That is what makes the earliest duplicate win, and a plain sort would lose it.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    const Property* find(std::string_view name) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                   [](const Entry& e, std::string_view n) { return e.first < n; });
        return it != entries_.end() && it->first == name ? it->second : nullptr;
    }

private:
    using Entry = std::pair<std::string_view, const Property*>;
    std::vector<Entry> entries_;
};

/// Appends the properties of `extra` that `into` has no property of the same name for.
void appendMissing(Properties& into, const Properties& extra) {
    Properties added;
    {
        // This block ends the index before `into` grows. The insert below may reallocate the
        // vector, which would leave the index pointing at freed properties. Additions gather in
        // `added` for the same reason.
        const NameIndex have(into);
        for (const Property& e : extra)
            if (!have.find(e.name)) added.push_back(e);
    }
    into.insert(into.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

}  // namespace

namespace {

/// A fault of a file another one uses, said with where it is used (the map a designer opened).
LoadError usedBy(const LoadError& e, const Context& user) {
    // The error keeps the file and place of the real fault and only its message grows. With a
    // tileset used by a template used by a map, the message ends up with two suffixes, the
    // template's first and then the map's.
    std::string by = user.file();
    if (const std::string place = user.place(); !place.empty()) by += ": " + place;
    return LoadError(e.file(), e.place(), e.message() + " (used by " + by + ")");
}

}  // namespace

// Pops the path pushed on stack_ when the scope ends, also when a reader throws. Create it right
// after the push: if enter() fails it has pushed nothing, and a guard made earlier would remove
// another file's entry.
struct Loader::Guard {
    Loader& l;
    ~Guard() { l.stack_.pop_back(); }
};

// stack_ holds the files being read right now, outermost first, with the map at the bottom. A path
// already on it is a cycle, reported as for example "a -> b -> a". Reading one file twice in
// sequence is no cycle, because its entry is gone by then.
void Loader::enter(const std::string& path, const Context& ctx) {
    if (std::find(stack_.begin(), stack_.end(), path) != stack_.end()) {
        std::string chain;
        for (const std::string& s : stack_) chain += s + " -> ";
        ctx.fail("file " + quote(path) + " refers back to itself (" + chain + path + ")");
    }
    // The map itself counts as one level. With a limit of 3, a map, a template and its tileset
    // fit, and a fourth open file is refused.
    if (stack_.size() >= limits().maxReferenceDepth)
        ctx.fail("files refer to each other more than " + std::to_string(limits().maxReferenceDepth) + " deep");
    stack_.push_back(path);
}

std::string Loader::read(const std::string& path, const Context& ctx, std::string_view what) {
    // The file is charged to the budget before its bytes are fetched, so a load over its limit
    // stops without reading more.
    budget.file(ctx);
    std::string why;
    auto bytes = files_.read(path, limits().maxFileBytes, why);
    if (!bytes) ctx.fail(std::string(what) + " " + quote(path) + ": " + why);
    return std::move(*bytes);
}

std::string Loader::resolve(const Context& ctx, std::string_view reference, std::string_view what) {
    std::string why;
    auto path = resolveReference(ctx.path(), reference, why);
    if (!path) ctx.fail(std::string(what) + " " + quote(reference) + ": " + why);
    return std::move(*path);
}

std::string Loader::image(const Context& ctx, std::string_view reference) {
    std::string path = resolve(ctx, reference, "image");
    // Without requireImages a missing picture is accepted here, and only a reference that cannot
    // be resolved fails.
    if (options_.requireImages && !files_.exists(path)) ctx.fail("image " + quote(reference) + ": " + files_.whyMissing(path));
    return path;
}

std::string Loader::fileProperty(const Context& ctx, std::string_view reference) {
    // An empty file property means no file is set, so it stays empty instead of being resolved
    // against the folder of the using file.
    return reference.empty() ? std::string() : resolve(ctx, reference, "file");
}

// Reads the root file. It pushes its path directly instead of calling enter(), since nothing else
// is open yet and there is no using file to name in an error. From then on, a reference leading
// back to the map is caught as a cycle.
Map Loader::map(const std::string& path) {
    Context ctx(path, files_.displayName(path));
    budget.file(ctx);
    std::string why;
    auto bytes = files_.read(path, limits().maxFileBytes, why);
    if (!bytes) ctx.fail(why);
    stack_.push_back(path);
    Guard guard{*this};
    Map m = sniff(*bytes, ctx) == Format::Xml ? readXmlMap(*this, ctx, *bytes) : readJsonMap(*this, ctx, *bytes);
    m.path = path;
    accumulateOffsets(m.layers, 0, 0);
    checkIds(m, ctx);
    // Moved out last, so that warnings collected by the reader and all later steps are included.
    // The move empties the loader's own list.
    m.warnings = std::move(warnings_);
    return m;
}

// Object references are by id: two objects (or layers) with one id would make them ambiguous.
// Id 0 is what files from before Tiled 1.0 (layers before 1.2) have everywhere: no id.
void Loader::checkIds(const Map& m, const Context& ctx) {
    // Layers and objects are checked in separate maps, so layer 3 and object 3 may coexist. The
    // object map spans all layers, so one object id in two different layers is still a duplicate.
    std::map<std::uint32_t, const Layer*> layers;
    std::map<std::uint32_t, std::pair<const Layer*, const Object*>> objects;
    for (const Layer* layer : allLayers(m)) {
        const std::string where = layerPlace(layer->name, layer->id);
        if (layer->id != 0) {
            auto [it, added] = layers.emplace(layer->id, layer);
            if (!added)
                fault(LoadError(ctx.file(), where,
                                "layer id " + std::to_string(layer->id) + " is used twice: by " +
                                    layerPlace(it->second->name, it->second->id) + " and by this layer"));
        }
        for (const Object& o : layer->objects) {
            if (o.id == 0) continue;
            auto [it, added] = objects.emplace(o.id, std::make_pair(layer, &o));
            if (!added)
                fault(LoadError(ctx.file(), where + " > " + objectPlace(o.name, o.id),
                                "object id " + std::to_string(o.id) + " is used twice: by " +
                                    objectPlace(it->second.second->name, o.id) + " in " +
                                    layerPlace(it->second.first->name, it->second.first->id) + " and by this object"));
        }
    }
}

// Returns one shared Tileset per resolved path. finishObject compares these pointers to tell
// whether a template and the map use the same tileset, so loading a path twice into two objects
// would break that match.
std::shared_ptr<const Tileset> Loader::externalTileset(const Context& ctx, std::string_view reference) {
    const std::string path = resolve(ctx, reference, "tileset");
    // The cache is asked before enter(). An entry is stored only once its file has been read
    // completely, so a file still on the stack is not found here and reaches the cycle check.
    if (auto it = tilesets_.find(path); it != tilesets_.end()) return it->second;
    enter(path, ctx);
    Guard guard{*this};
    const std::string bytes = read(path, ctx, "tileset");
    Context sub(path, files_.displayName(path));
    std::shared_ptr<Tileset> t;
    // Only faults inside the tileset get the "used by" suffix. Failures to resolve, enter or read
    // it were already reported against the using file.
    try {
        t = std::make_shared<Tileset>(sniff(bytes, sub) == Format::Xml ? readXmlTileset(*this, sub, bytes)
                                                                       : readJsonTileset(*this, sub, bytes));
    } catch (const LoadError& e) {
        throw usedBy(e, ctx);
    }
    t->source = path;
    tilesets_.emplace(path, t);
    return t;
}

std::shared_ptr<const TemplateData> Loader::templateFile(const Context& ctx, std::string_view reference) {
    const std::string path = resolve(ctx, reference, "template");
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    enter(path, ctx);
    Guard guard{*this};
    const std::string bytes = read(path, ctx, "template");
    Context sub(path, files_.displayName(path));
    std::shared_ptr<TemplateData> t;
    try {
        t = std::make_shared<TemplateData>(sniff(bytes, sub) == Format::Xml ? readXmlTemplate(*this, sub, bytes)
                                                                            : readJsonTemplate(*this, sub, bytes));
    } catch (const LoadError& e) {
        throw usedBy(e, ctx);
    }
    t->object.templatePath = path;
    // Counted once here, because finishObject charges this number again for each instance that
    // copies the template's properties.
    t->propertyCount = countProperties(t->object.properties);
    templates_.emplace(path, t);
    return t;
}

namespace {

/// How many gids a tileset takes: its tile count, or for an image collection its highest id + 1.
std::uint64_t gidSpan(const Tileset& t) {
    // Relies on finishTileset having sorted the tiles, so that the last one has the highest id.
    // Three tiles with ids 0, 5 and 9 and a tile count of 3 give a span of 10.
    std::uint64_t span = std::uint64_t(std::max(t.tileCount, 0));
    if (!t.tiles.empty()) span = std::max<std::uint64_t>(span, std::uint64_t(t.tiles.back().id) + 1);
    return span;
}

std::string tilesetName(const MapTileset& t) {
    return "tileset " + quote(t.tileset ? t.tileset->name : "") + " (firstgid " + std::to_string(t.firstGid) + ")";
}

}  // namespace

// Requires firstgids to rise strictly and ranges not to overlap, so that a gid names one tileset
// at most. Run it before template instances are finished: finishObject may append entries with
// firstgid 0, which this check refuses.
void Loader::checkTilesetOrder(const std::vector<MapTileset>& tilesets, const Context& ctx) const {
    const MapTileset* previous = nullptr;
    for (const MapTileset& t : tilesets) {
        if (t.firstGid == 0 || t.firstGid > 0x0FFFFFFFu) ctx.fail("firstgid " + std::to_string(t.firstGid) + " is out of range");
        if (previous && t.firstGid <= previous->firstGid)
            ctx.fail("firstgid " + std::to_string(t.firstGid) + " does not follow " + std::to_string(previous->firstGid));
        // With firstgid 1 and 100 tiles the previous range ends at 100, so the next may start at
        // 101 but not at 100. The sum is made in 64 bits so that it cannot wrap. A tileset that is
        // not loaded has no known span and is skipped.
        if (previous && previous->tileset && std::uint64_t(previous->firstGid) + gidSpan(*previous->tileset) > t.firstGid)
            ctx.fail(tilesetName(t) + " overlaps " + tilesetName(*previous) + ", which has " +
                     std::to_string(gidSpan(*previous->tileset)) + " tiles: gids " + std::to_string(t.firstGid) + " to " +
                     std::to_string(previous->firstGid + gidSpan(*previous->tileset) - 1) + " would name both");
        previous = &t;
    }
}

// Replaces the declared grid of a single-picture tileset by the one its picture really gives.
// Without requireImages, or when the size cannot be read, the declared numbers stay. Tile size
// plus spacing must not be zero here, as it is the divisor below.
void Loader::fitAtlas(Tileset& t, const Context& ctx) {
    if (t.isImageCollection() || !options_.requireImages) return;
    std::string why;
    const auto bytes = files_.read(t.image.source, limits().maxFileBytes, why);
    const auto size = bytes ? pngSize(*bytes) : std::nullopt;
    if (!size || size->first > std::uint32_t(limits().maxMapSide) * 64 || size->second > std::uint32_t(limits().maxMapSide) * 64)
        return;  // the level's picture check says what is wrong with it
    const auto w = std::int64_t(size->first), h = std::int64_t(size->second);
    // Tiled cuts whole tiles from the margin on, and counts them from the picture (Tileset::columnCountForWidth).
    const std::int64_t columns = std::max<std::int64_t>(0, (w - t.margin + t.spacing) / (t.tileWidth + t.spacing));
    // Adding one spacing makes up for the last tile having none after it. For a side of 100 with
    // margin 2, spacing 1 and tiles of 16, (100 - 2 + 1) / 17 gives 5 tiles, and a sixth would end
    // at 103. A picture smaller than its margin gives 0.
    const std::int64_t rows = std::max<std::int64_t>(0, (h - t.margin + t.spacing) / (t.tileHeight + t.spacing));
    const std::int64_t count = std::min<std::int64_t>(columns * rows, limits().maxTileCount);
    const bool old = t.tileCount == 0 && t.columns == 0;  // before Tiled 1.0: neither was written
    const bool declaredSize = t.image.width > 0 && t.image.height > 0;
    if (!old && (t.columns != columns || t.tileCount != count || (declaredSize && (t.image.width != w || t.image.height != h)))) {
        // Names the tileset only when the context has no place yet. The optional keeps that scope
        // alive until the warning below has been issued.
        std::optional<Context::Scope> scope;
        if (ctx.place().empty()) scope.emplace(ctx, "tileset " + quote(t.name));
        std::string said = "columns " + std::to_string(t.columns) + ", tilecount " + std::to_string(t.tileCount);
        if (declaredSize) said += ", picture " + std::to_string(t.image.width) + " x " + std::to_string(t.image.height);
        warn(ctx, "the tileset says " + said + " but its picture " + quote(t.image.source) + " is " + std::to_string(w) +
                      " x " + std::to_string(h) + ": tiles are cut from the picture as Tiled does (" +
                      std::to_string(columns) + " columns, " + std::to_string(count) + " tiles)");
    }
    t.columns = std::int32_t(columns);
    // The larger count is kept so that ids the file declares stay valid. With 100 declared and 80
    // in the picture, tiles 80 to 99 still pass hasTile and keep their gids.
    t.tileCount = std::int32_t(std::max<std::int64_t>(count, t.tileCount));  // tiles past the picture draw nothing
    t.image.width = std::int32_t(w);
    t.image.height = std::int32_t(h);
}

// Builds the final object in layers of falling priority: what the instance writes, then its
// template, then the defaults of its object type from the project. Null scope.tilesets means that
// tiles and templates are not allowed in this place.
Object Loader::finishObject(ParsedObject parsed, const ObjectScope& scope, const Context& ctx, bool inTemplate) {
    Object o;
    if (parsed.templ) {
        if (!scope.tilesets) ctx.fail("template instances are not supported here");
        const TemplateData& t = *parsed.templ;
        // Each instance copies the template's properties and points, so the cost is charged per
        // use and before the copy. A template with 50 properties placed 1000 times counts as
        // 50,000, although its file is read once.
        budget.properties(t.propertyCount, ctx);
        budget.points(t.object.points.size(), ctx);
        o = t.object;
        if (!o.tile.empty()) {
            // The template's gid was resolved through its own tileset list: re-home it in ours.
            const auto& shared = t.tilesets[o.tile.tileset].tileset;
            auto& list = *scope.tilesets;
            auto it = std::find_if(list.begin(), list.end(), [&](const MapTileset& m) { return m.tileset == shared; });
            if (it == list.end()) {
                // The index is stored in 16 bits and kNone is reserved, so the list must stop
                // growing before an index could reach kNone, even if the configured limit is
                // higher.
                if (list.size() >= std::min<std::size_t>(limits().maxTilesets, TileRef::kNone))
                    ctx.fail("too many tilesets (limit " + std::to_string(limits().maxTilesets) + ")");
                // The map gave this tileset no gid range, so it is entered with firstgid 0.
                // Appending at the end leaves the indexes already stored in other objects valid.
                list.push_back({0, shared});
                // push_back may have reallocated the list, so the old iterator cannot be used any
                // more.
                it = list.end() - 1;
            }
            o.tile.tileset = static_cast<std::uint16_t>(it - list.begin());
        }
        Object& i = parsed.object;
        // Id and position come from the instance in any case. The other fields replace the
        // template's only when their bit is set, so an explicitly written 0 or false differs from
        // a field left out.
        const std::uint32_t p = parsed.present;
        o.id = i.id;
        o.x = i.x;
        o.y = i.y;
        if (p & FieldName) o.name = std::move(i.name);
        if (p & FieldType) o.type = std::move(i.type);
        if (p & FieldWidth) o.width = i.width;
        if (p & FieldHeight) o.height = i.height;
        if (p & FieldRotation) o.rotation = i.rotation;
        if (p & FieldVisible) o.visible = i.visible;
        // A shape written by the instance replaces the template's as a whole, including its tile.
        // Otherwise a polygon could keep the tile of a template it no longer resembles.
        if (p & FieldShape) {
            o.shape = i.shape;
            o.points = std::move(i.points);
            o.text = std::move(i.text);
            o.tile = {};
        }
        o.properties = std::move(i.properties);
        // The instance's properties were placed first, so they win by name. A class property
        // replaces the template's one entirely, and its members are not merged.
        appendMissing(o.properties, t.object.properties);
    } else {
        o = std::move(parsed.object);
    }
    // Comes after the template merge, so a gid on the instance overrides the template's tile and
    // shape. A gid that resolves to no tile leaves a rectangle.
    if (parsed.gid) {
        if (!scope.tilesets) ctx.fail("tile objects are not supported here");
        o.tile = GidMapper(*scope.tilesets).resolve(*parsed.gid, ctx);
        o.shape = o.tile.empty() ? ObjectShape::Rectangle : ObjectShape::Tile;
    }
    // Defaults are left out while a template is read. Its instance may name another type, and
    // defaults already copied into the template would then pass for properties written there.
    if (const Project* project = inTemplate ? nullptr : options_.project) {
        if (const ObjectType* type = project->findObjectType(o.type)) {
            budget.properties(countProperties(type->defaults), ctx);  // at most this many are added
            const std::size_t own = o.properties.size();
            appendMissing(o.properties, type->defaults);
            for (std::size_t i = own; i < o.properties.size(); ++i) o.properties[i].fromObjectType = true;
        }
    }
    return o;
}

// The order matters: fitAtlas may change tileCount, which the hasTile checks use, and sorting puts
// equal ids side by side, so comparing neighbours finds all duplicates.
void Loader::finishTileset(Tileset& t, const Context& ctx) {
    fitAtlas(t, ctx);
    std::stable_sort(t.tiles.begin(), t.tiles.end(), [](const Tile& a, const Tile& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < t.tiles.size(); ++i)
        if (t.tiles[i].id == t.tiles[i - 1].id) ctx.fail("tile " + std::to_string(t.tiles[i].id) + " is listed twice");
    for (const Tile& tile : t.tiles) {
        Context::Scope scope(ctx, "tile " + std::to_string(tile.id));
        if (!t.hasTile(tile.id))
            ctx.fail("tile id is outside the tileset (tilecount " + std::to_string(t.tileCount) + ")");
        for (const Frame& f : tile.animation)
            if (!t.hasTile(f.tile)) ctx.fail("animation frame names tile " + std::to_string(f.tile) + ", which the tileset does not have");
    }
}

void Loader::finishProperties(Properties& properties, const Context& ctx) {
    // Charged even without a project, since the properties take space either way.
    budget.properties(countProperties(properties), ctx);
    if (!options_.project) return;
    for (Property& p : properties) {
        Context::Scope scope(ctx, "property " + quote(p.name));
        if (p.type == PropertyType::Class && !p.propertyType.empty())
            resolveClass(p, 1, ctx);
        else if (!p.propertyType.empty())
            checkEnum(p, ctx);
    }
}

namespace {

/// Converts a member value written with another (JSON-inferred or compatible) type.
bool coerce(Property& v, PropertyType to, Loader& loader, const Context& ctx) {
    if (v.type == to) return true;
    if (v.type == PropertyType::Int && to == PropertyType::Float) {
        v.floatValue = v.intValue;
    } else if (v.type == PropertyType::Int && to == PropertyType::Object && v.intValue >= 0) {
        v.objectValue = std::uint32_t(v.intValue);
    } else if (v.type == PropertyType::String && to == PropertyType::Color) {
        std::optional<Color> color;
        if (!v.stringValue.empty() && !(color = parseColor(v.stringValue))) return false;
        v.colorValue = color;
        v.stringValue.clear();
    } else if (v.type == PropertyType::String && to == PropertyType::File) {
        v.stringValue = loader.fileProperty(ctx, v.stringValue);
    } else {
        return false;
    }
    v.type = to;
    return true;
}

}  // namespace

// A value that does not fit the project's types is kept as the map writes it, with a warning:
// Tiled opens such a map and keeps the value too. Only the limits refuse it.
void Loader::resolveClass(Property& p, std::size_t depth, const Context& ctx) {
    // Besides deep nesting, this stops a class that contains itself through its members, whose
    // defaults would otherwise expand without end.
    if (depth > limits().maxClassDepth)
        ctx.fail("class properties nest more than " + std::to_string(limits().maxClassDepth) + " deep");
    const ClassType* c = options_.project->findClass(p.propertyType);
    if (!c) return warn(ctx, "the project has no class " + quote(p.propertyType) + ": kept as written");
    const NameIndex defined(c->members), written(p.members);
    for (const Property& given : p.members)
        if (!defined.find(given.name))
            return warn(ctx, "class " + quote(c->name) + " has no member " + quote(given.name) + ": kept as written");
    // The result is built aside and swapped in at the end, so a return halfway leaves p.members as
    // the file wrote them. Members come out in the class's order, with defaults for those not
    // written. A nested class that does not fit keeps its own members as written, and the outer
    // one carries on.
    Properties out;
    out.reserve(c->members.size());
    for (const Property& m : c->members) {
        Context::Scope scope(ctx, "member " + quote(m.name));
        budget.properties(1, ctx);
        const Property* given = written.find(m.name);
        Property v = given ? *given : m;
        if (given && !coerce(v, m.type, *this, ctx))
            return warn(ctx, std::string("value is a ") + propertyTypeName(given->type) + ", class " + quote(c->name) +
                                 " wants a " + propertyTypeName(m.type) + ": kept as written");
        // The written value may not name its type, so the class's member decides which class or
        // enum it is checked against.
        v.propertyType = m.propertyType;
        if (v.type == PropertyType::Class)
            resolveClass(v, depth + 1, ctx);
        else if (!v.propertyType.empty())
            checkEnum(v, ctx);
        out.push_back(std::move(v));
    }
    p.members = std::move(out);
}

void Loader::checkEnum(const Property& p, const Context& ctx) {
    const EnumType* e = options_.project->findEnum(p.propertyType);
    if (!e) return warn(ctx, "the project has no enum " + quote(p.propertyType) + ": kept as written");
    const std::size_t n = e->values.size();
    if (e->intStorage) {
        if (p.type != PropertyType::Int) return warn(ctx, "enum " + quote(e->name) + " wants an int value: kept as written");
        const std::int64_t v = p.intValue;
        // For flags, n names allow the values below 2^n, so three names accept 0 to 7. From 31
        // names on, any non-negative value passes and the shift is skipped. Without flags the
        // value is an index from 0 to n - 1.
        const bool ok = e->valuesAsFlags ? v >= 0 && (n >= 31 || v < (std::int64_t(1) << n)) : v >= 0 && std::size_t(v) < n;
        if (!ok) warn(ctx, "value " + std::to_string(v) + " is not in enum " + quote(e->name) + ": kept as written");
        return;
    }
    if (p.type != PropertyType::String) return warn(ctx, "enum " + quote(e->name) + " wants a string value: kept as written");
    auto known = [&](std::string_view s) { return std::find(e->values.begin(), e->values.end(), s) != e->values.end(); };
    if (!e->valuesAsFlags) {
        if (!known(p.stringValue))
            warn(ctx, "value " + quote(p.stringValue) + " is not in enum " + quote(e->name) + ": kept as written");
        return;
    }
    // Flags are stored as names joined by commas: "A,B" checks "A" and then "B". An empty string
    // means no flag is set and passes. Spaces are not trimmed, so " B" does not match "B".
    std::string_view rest = p.stringValue;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view flag = rest.substr(0, comma);
        if (!known(flag)) return warn(ctx, "flag " + quote(flag) + " is not in enum " + quote(e->name) + ": kept as written");
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
}

}  // namespace detail

Map loadMap(const FileSource& files, const std::string& path, const LoadOptions& options) {
    // A new Loader per call means that caches, budget and warnings start empty and nothing carries
    // over between maps.
    detail::Loader loader(files, options);
    return loader.map(path);
}

Map loadMapFile(const std::filesystem::path& file, const LoadOptions& options) {
    const std::filesystem::path folder = file.parent_path();
    // A bare name such as "town.tmx" has an empty parent path, so the current folder is used as
    // the source's folder.
    FilesystemSource source(folder.empty() ? std::filesystem::path(".") : folder);
    return loadMap(source, file.filename().string(), options);
}

}  // namespace ledge::content
