#pragma once
// Internal to ledge_content: what the TMX and TMJ readers share (error places, budgets, strict
// number parsing, tile data decoding, gid resolution, templates, project resolution).

#include "TiledLoader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::content::detail {

/// Quotes a name for a message: control characters escaped, long names cut.
std::string quote(std::string_view name);

/// The file being read and the place inside it, for error messages.
class Context {
public:
    /// `path`: root-relative (references resolve against it); `file`: how messages name it.
    Context(std::string path, std::string file) : path_(std::move(path)), file_(std::move(file)) {}
    [[noreturn]] void fail(const std::string& message) const;
    std::string place() const;
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }

    /// Pushes one place segment ("layer 'G' (id 2)") for its lifetime.
    class Scope {
    public:
        Scope(const Context& c, std::string segment) : c_(c) { c_.places_.push_back(std::move(segment)); }
        ~Scope() { c_.places_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Context& c_;
    };

private:
    std::string path_, file_;
    mutable std::vector<std::string> places_;  // a place is not part of the file's identity
};

std::string layerPlace(std::string_view name, std::uint32_t id);
std::string objectPlace(std::string_view name, std::uint32_t id);

// Strict parsers over the whole string (std::from_chars); nullopt on any junk or overflow.
std::optional<std::int64_t> parseInteger(std::string_view s);
std::optional<std::uint32_t> parseUint32(std::string_view s);
std::optional<double> parseFinite(std::string_view s);  ///< rejects NaN and infinities
std::optional<bool> parseBool(std::string_view s);      ///< true/false/1/0
std::optional<Color> parseColor(std::string_view s);    ///< [#]AARRGGBB or [#]RRGGBB
std::optional<PropertyType> parsePropertyType(std::string_view s);  ///< "" counts as string
const char* propertyTypeName(PropertyType t);

/// Everything one load has used so far, against the Limits.
class Budget {
public:
    explicit Budget(const Limits& l) : limits(l) {}
    const Limits& limits;
    void cells(std::uint64_t n, const Context& ctx);
    void layer(const Context& ctx) { take(layers_, 1, limits.maxLayers, "layers", ctx); }
    void objects(std::size_t n, const Context& ctx) { take(objects_, n, limits.maxObjects, "objects", ctx); }
    void points(std::size_t n, const Context& ctx) { take(points_, n, limits.maxPoints, "polygon points", ctx); }
    void properties(std::size_t n, const Context& ctx) {
        take(properties_, n, limits.maxProperties, "properties", ctx);
    }
    void frames(std::size_t n, const Context& ctx) { take(frames_, n, limits.maxFrames, "animation frames", ctx); }
    void file(const Context& ctx) { take(files_, 1, limits.maxFiles, "files", ctx); }

private:
    void take(std::size_t& used, std::size_t n, std::size_t max, const char* what, const Context& ctx);
    std::uint64_t cells_ = 0;
    std::size_t layers_ = 0, objects_ = 0, points_ = 0, properties_ = 0, frames_ = 0, files_ = 0;
};

/// Decodes one layer's (or chunk's) tile data into exactly `count` gids.
/// `encoding`: "csv", "base64" or "" (JSON integer arrays and TMX <tile> elements are read by the
/// callers); `compression`: "", "zlib", "gzip" or "zstd".
std::vector<std::uint32_t> decodeTileData(std::string_view encoding, std::string_view compression,
                                          std::string_view text, std::size_t count, const Context& ctx);

/// Resolves gids through a file's own tileset list (entries with firstGid 0 are not in gid space).
class GidMapper {
public:
    /// `tilesets` may grow while the mapper lives, but only by entries with firstGid 0.
    explicit GidMapper(const std::vector<MapTileset>& tilesets);
    /// The tile of `gid` (flags split off); an empty ref for 0; fails for a gid no tileset has.
    TileRef resolve(std::uint32_t gid, const Context& ctx) const;

private:
    const std::vector<MapTileset>& tilesets_;
    std::size_t inGidSpace_;  // the leading entries with a firstGid
};

/// Object members a template instance may override (bits of ParsedObject::present).
enum ObjectField : std::uint32_t {
    FieldName = 1, FieldType = 2, FieldWidth = 4, FieldHeight = 8, FieldRotation = 16,
    FieldVisible = 32, FieldShape = 64, FieldGid = 128,
};

/// A template file: its object (tile refs index `tilesets`) and the tilesets it names.
struct TemplateData {
    Object object;
    std::vector<MapTileset> tilesets;
    std::size_t propertyCount = 0;  // including class members, for the budget of each copy
};

/// An object as read, before its gid and template are applied.
struct ParsedObject {
    Object object;
    std::uint32_t present = 0;
    std::optional<std::uint32_t> gid;
    std::shared_ptr<const TemplateData> templ;
};

std::size_t countProperties(const Properties& p);

class Loader;

/// Where an object's gid resolves: the tileset list of the file it is in (nullptr inside tilesets).
struct ObjectScope {
    std::vector<MapTileset>* tilesets = nullptr;
};

/// Reads maps, tilesets and templates in either format, caching shared files and refusing cycles.
class Loader {
public:
    Loader(const FileSource& files, const LoadOptions& options) : files_(files), options_(options), budget(options.limits) {}

    Map map(const std::string& path);

    /// Reads `path` (already resolved) on behalf of the file of `ctx`; counts it against the limits.
    std::string read(const std::string& path, const Context& ctx, std::string_view what);
    /// Resolves a reference written in the file of `ctx`; fails with the reason.
    std::string resolve(const Context& ctx, std::string_view reference, std::string_view what);
    /// Resolves an image reference and checks that it exists (when the options require it).
    std::string image(const Context& ctx, std::string_view reference);
    /// Resolves a file property's value ("" stays "").
    std::string fileProperty(const Context& ctx, std::string_view reference);

    std::shared_ptr<const Tileset> externalTileset(const Context& ctx, std::string_view reference);
    std::shared_ptr<const TemplateData> templateFile(const Context& ctx, std::string_view reference);

    /// Applies gid and template and the project's object type defaults (not for a template's own
    /// object: its instances get them). The readers count objects as they start one.
    Object finishObject(ParsedObject parsed, const ObjectScope& scope, const Context& ctx, bool inTemplate = false);
    /// Sorts and checks a tileset's tiles and frames.
    void finishTileset(Tileset& tileset, const Context& ctx);
    /// Completes class properties from the project and checks enum values; counts them.
    void finishProperties(Properties& properties, const Context& ctx);
    /// Checks firstgid order of a file's tileset list, and that no two tilesets share gids.
    void checkTilesetOrder(const std::vector<MapTileset>& tilesets, const Context& ctx) const;
    /// Cuts an atlas as Tiled does: columns and tile count from the picture's real size.
    void fitAtlas(Tileset& tileset, const Context& ctx);

    /// Something that loads but may not show as meant, at the place of `ctx`.
    void warn(const Context& ctx, const std::string& message) { warnings_.push_back({ctx.file(), ctx.place(), message}); }
    /// Runs `read`; with LoadOptions::errors set, a LoadError it throws is recorded and the load
    /// goes on without what `read` was to add (up to a bound, then the last one is thrown).
    template <class Read>
    void recover(Read&& read) {
        if (!options_.errors) return read();
        try {
            read();
        } catch (const LoadError& e) {
            options_.errors->push_back(e);
            if (options_.errors->size() >= kMaxErrors) throw;
        }
    }
    /// A fault found after reading (no place on the context stack): recorded or thrown.
    void fault(LoadError e) {
        if (!options_.errors) throw e;
        options_.errors->push_back(std::move(e));
    }

    const Limits& limits() const { return options_.limits; }

private:
    struct Guard;
    void enter(const std::string& path, const Context& ctx);
    void resolveClass(Property& p, std::size_t depth, const Context& ctx);
    void checkEnum(const Property& p, const Context& ctx);

    const FileSource& files_;
    const LoadOptions& options_;

public:
    Budget budget;

private:
    static constexpr std::size_t kMaxErrors = 200;
    void checkIds(const Map& m, const Context& ctx);
    std::vector<std::string> stack_;  // files being read, for cycles
    std::vector<LoadWarning> warnings_;
    std::map<std::string, std::shared_ptr<const Tileset>> tilesets_;
    std::map<std::string, std::shared_ptr<const TemplateData>> templates_;
};

enum class Format { Xml, Json };
/// Width and height from a PNG file's header, or nullopt when it is no PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes);
/// Where `bytes` stop being UTF-8 (line and column, 1-based), or nullopt when they are all UTF-8.
std::optional<std::pair<std::size_t, std::size_t>> invalidUtf8(std::string_view bytes);

/// Tells TMX/TSX/TX from TMJ/TSJ/TJ by the first byte after an optional BOM and whitespace.
Format sniff(std::string_view bytes, const Context& ctx);

// Format readers. `bytes` is the whole file; `ctx` names it.
Map readXmlMap(Loader& loader, Context& ctx, std::string_view bytes);
Tileset readXmlTileset(Loader& loader, Context& ctx, std::string_view bytes);
TemplateData readXmlTemplate(Loader& loader, Context& ctx, std::string_view bytes);
Map readJsonMap(Loader& loader, Context& ctx, std::string_view bytes);
Tileset readJsonTileset(Loader& loader, Context& ctx, std::string_view bytes);
TemplateData readJsonTemplate(Loader& loader, Context& ctx, std::string_view bytes);
Project readJsonProject(Loader& loader, Context& ctx, std::string_view bytes, std::string& objectTypesFile);
std::vector<ObjectType> readXmlObjectTypes(Loader& loader, Context& ctx, std::string_view bytes);
std::vector<ObjectType> readJsonObjectTypes(Loader& loader, Context& ctx, std::string_view bytes);

/// Merges infinite-map chunks (already decoded) into one grid; sizes checked against the limits.
struct Chunk {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<TileRef> cells;
};
/// Two chunks at one place: the later wins, as in Tiled, with a warning.
TileGrid mergeChunks(std::vector<Chunk> chunks, Loader& loader, const Context& ctx);
/// A finite map's tile layer that is larger than the map: kept whole, with a warning.
void warnLargerThanMap(Loader& loader, const TileGrid& grid, const Map& map, const Context& ctx);

/// Checks a layer's or chunk's size before its data is decoded.
void checkGridSize(std::int64_t width, std::int64_t height, const Limits& limits, const Context& ctx);
/// Gids -> tile refs through the mapper.
std::vector<TileRef> resolveCells(const std::vector<std::uint32_t>& gids, const GidMapper& mapper,
                                  const Context& ctx);

/// Accumulates group offsets into Layer::totalOffset.
void accumulateOffsets(std::vector<Layer>& layers, double x, double y);

}  // namespace ledge::content::detail
