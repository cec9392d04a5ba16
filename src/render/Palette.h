#pragma once

#include "render/Color.h"
#include "render/Image.h"

#include <cstdint>
#include <vector>

namespace ledge::render {

// An image as indices into at most 256 opaque colours, the form a GIF image block takes.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Color> palette;        // a power of two in size, 2..256, padded with black
    std::vector<std::uint8_t> indices; // width × height, row by row
    bool exact = false;                // true when every pixel kept its colour
};

// Converts an image for a GIF. Pixels are first composited over black, since GIF frames here are
// opaque. With at most 256 distinct colours the palette is exact, in order of first appearance;
// otherwise every pixel maps to a fixed 6 × 7 × 6 colour cube. Either way the result depends only
// on the pixels.
IndexedImage indexColors(const Image& image);

} // namespace ledge::render
