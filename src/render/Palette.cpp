/*
 * Turns an RGBA image into one byte per pixel plus a palette. It first collects the exact colours
 * in order of appearance; when a 257th turns up, that attempt is thrown away and the pixels are
 * mapped onto a fixed colour cube instead. Both ways flatten each pixel over black first, and the
 * palette is padded at the end, which leaves the indices valid.
 */
#include "render/Palette.h"

#include <unordered_map>

namespace ledge::render {
namespace {

constexpr std::size_t kMaxColors = 256;

// Levels per channel of the fallback cube: green gets one more, the eye resolves it best.
constexpr int kRedLevels = 6;
// 6 * 7 * 6 gives 252 colours, so a cube index still fits in a byte.
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;

// Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A fully
// transparent pixel becomes black.
Color overBlack(Color c) {
    auto scale = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * c.a + 127) / 255); };
    return c.a == 255 ? c : Color{scale(c.r), scale(c.g), scale(c.b), 255};
}

std::uint32_t key(Color c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// With 6 levels, 128 gives (640 + 127) / 255 = level 3, which levelValue turns back into 153.
int nearestLevel(std::uint8_t v, int levels) {
    return (v * (levels - 1) + 127) / 255;
}

std::uint8_t levelValue(int level, int levels) {
    return static_cast<std::uint8_t>((level * 255 + (levels - 1) / 2) / (levels - 1));
}

// Starting at 2 gives even a one-colour image two entries.
void padToPowerOfTwo(std::vector<Color>& palette) {
    std::size_t size = 2;
    while (size < palette.size())
        size *= 2;
    palette.resize(size, kBlack);
}

// Fills `out` with an exact palette; false when the image has more than kMaxColors colours.
bool indexExactly(const Image& image, IndexedImage& out) {
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    std::uint32_t lastKey = 0;
    std::uint8_t lastIndex = 0;
    // Needed because black has key 0: a black first pixel would otherwise match lastKey and never
    // enter the palette.
    bool haveLast = false;
    for (const Color pixel : image.pixels()) {
        const Color c = overBlack(pixel);
        const std::uint32_t k = key(c);
        // Pixel art comes in runs of one colour; skip the map lookup within a run.
        if (!haveLast || k != lastKey) {
            // For a 257th colour the cast wraps to 0, but the function returns before that index
            // is used.
            auto [it, inserted] = indexOf.try_emplace(k, static_cast<std::uint8_t>(out.palette.size()));
            if (inserted) {
                if (out.palette.size() == kMaxColors) return false;
                out.palette.push_back(c);
            }
            lastKey = k;
            lastIndex = it->second;
            haveLast = true;
        }
        out.indices.push_back(lastIndex);
    }
    return true;
}

void indexByCube(const Image& image, IndexedImage& out) {
    for (int r = 0; r < kRedLevels; ++r) {
        for (int g = 0; g < kGreenLevels; ++g) {
            for (int b = 0; b < kBlueLevels; ++b) {
                out.palette.push_back(Color{levelValue(r, kRedLevels), levelValue(g, kGreenLevels),
                                            levelValue(b, kBlueLevels), 255});
            }
        }
    }
    for (const Color pixel : image.pixels()) {
        const Color c = overBlack(pixel);
        // Must follow the nesting order of the palette loops above: levels (3, 2, 1) give (3 * 7 +
        // 2) * 6 + 1 = 139.
        const int index =
            (nearestLevel(c.r, kRedLevels) * kGreenLevels + nearestLevel(c.g, kGreenLevels)) * kBlueLevels +
            nearestLevel(c.b, kBlueLevels);
        out.indices.push_back(static_cast<std::uint8_t>(index));
    }
}

} // namespace

IndexedImage indexColors(const Image& image) {
    IndexedImage out;
    out.width = image.width();
    out.height = image.height();
    out.indices.reserve(image.pixels().size());
    out.exact = indexExactly(image, out);
    if (!out.exact) {
        // The exact attempt stops midway and leaves partial data behind, so both lists are emptied
        // before the cube fills them.
        out.palette.clear();
        out.indices.clear();
        indexByCube(image, out);
    }
    padToPowerOfTwo(out.palette);
    return out;
}

} // namespace ledge::render
