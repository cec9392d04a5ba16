/*
 * Lists the pictures a map draws, reads their files and judges them by the first 24 bytes:
 * signature, header type, width and height. picturesOf fixes the order and checkPicture reports on
 * one entry at a time. A Tally passed from one call to the next adds up the pixels of distinct
 * sources, so the verdict on a picture can depend on those listed before it. An error ends the
 * check of its picture, so a picture adds at most one problem to the caller's list.
 */
#include "content/PictureCheck.h"

#include <array>
#include <set>
#include <string>

namespace ledge::content {
namespace {

// Unsigned because 0x89 does not fit a signed char, and a braced list would then refuse it as
// narrowing.
constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its numbers with the high byte first: 00 00 01 40 gives 0x140 = 320. The caller must
// make sure that four bytes exist from `at`, since the indexing does not check.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Without the cast a byte of 0x80 or more would be sign-extended where char is signed, and its
    // ones would overwrite the higher bytes in v.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

struct Picture {
    // Points into the Map given to picturesOf, so that map must outlive the list.
    const Image* image;
    std::string file;  // the file that names it (root-relative): the map or an external tileset
    std::string place; // where in that file
    bool atlas;        // tiles are cut from it by the declared size
};

// Every picture the map draws, in the map's order: tilesets (atlas or tile pictures), then layers.
std::vector<Picture> picturesOf(const Map& map) {
    std::vector<Picture> out;
    for (const MapTileset& mt : map.tilesets) {
        if (!mt.tileset) continue;
        const Tileset& ts = *mt.tileset;
        const std::string file = ts.source.empty() ? map.path : ts.source;
        const std::string place = "tileset '" + ts.name + "'";
        if (!ts.isImageCollection()) out.push_back({&ts.image, file, place + " > image", true});
        // Looked at for atlas tilesets too: a tile there may still carry a picture of its own.
        for (const Tile& t : ts.tiles)
            if (!t.image.source.empty())
                out.push_back({&t.image, file, place + " > tile " + std::to_string(t.id) + " > image", false});
    }
    for (const Layer* layer : allLayers(map))
        if (layer->kind == LayerKind::Image && !layer->image.source.empty())
            out.push_back({&layer->image, map.path, "layer '" + layer->name + "' > image", false});
    return out;
}

// The pixels of the pictures seen so far, each file counted once.
struct Tally {
    // Keyed by the source path, so a picture shared by many tiles adds its pixels once.
    std::set<std::string> seen;
    std::uint64_t pixels = 0;
    // Set by the picture that crosses the limit, so that later ones do not repeat the error.
    bool over = false;
};

void checkPicture(const Picture& p, const FileSource& files, Tally& tally, std::vector<LevelProblem>& problems) {
    const auto problem = [&](const std::string& message, bool warning) {
        problems.push_back({files.displayName(p.file), p.place, "picture '" + p.image->source + "': " + message, warning});
    };
    std::string why;
    const std::optional<std::string> bytes = files.read(p.image->source, kMaxPictureFileBytes, why);
    if (!bytes) return problem(why, false);
    // Signature, then the IHDR chunk first: length 13, type, width, height.
    const bool png = bytes->size() >= 24 && bytes->compare(0, 8, reinterpret_cast<const char*>(kPngSignature.data()), 8) == 0;
    if (!png) return problem("not a PNG file (only PNG pictures are drawn)", false);
    if (bytes->compare(12, 4, "IHDR") != 0) return problem("corrupt PNG: no image header", false);
    // The test for 24 bytes above covers both reads, which end at bytes 19 and 23.
    const std::uint32_t width = bigEndian32(*bytes, 16);
    const std::uint32_t height = bigEndian32(*bytes, 20);
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaxPictureSide) ||
        height > static_cast<std::uint32_t>(kMaxPictureSide))
        return problem("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                           ", outside 1 to " + std::to_string(kMaxPictureSide) + " on a side",
                       false);
    if (tally.seen.insert(p.image->source).second) {
        // A side limit alone is not enough: one picture of 16384 x 16384 passes it but holds
        // 268435456 pixels, four times the level's 67108864. Exactly 67108864, such as a single
        // 8192 x 8192, is still accepted.
        tally.pixels += std::uint64_t(width) * height;
        if (tally.pixels > kMaxLevelPicturePixels && !tally.over) {
            tally.over = true;
            return problem("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                               ": with the level's other pictures that is " + std::to_string(tally.pixels) +
                               " pixels, more than the " + std::to_string(kMaxLevelPicturePixels) + " a level may draw",
                           false);
        }
    }
    // A size the map leaves at 0 is taken as not declared and gives no warning; being positive
    // also makes the casts to unsigned below exact.
    const bool declared = p.image->width > 0 && p.image->height > 0;
    if (p.atlas && declared && (static_cast<std::uint32_t>(p.image->width) != width ||
                     static_cast<std::uint32_t>(p.image->height) != height))
        problem("the picture is " + std::to_string(width) + " x " + std::to_string(height) + " but the map says " +
                    std::to_string(p.image->width) + " x " + std::to_string(p.image->height) +
                    ": tiles would be cut from the wrong places",
                true);
}

} // namespace

// The tally starts afresh here, so the pixel limit applies to one map per call.
void checkPictures(const Map& map, const FileSource& files, std::vector<LevelProblem>& problems) {
    Tally tally;
    for (const Picture& p : picturesOf(map)) checkPicture(p, files, tally, problems);
}

} // namespace ledge::content
