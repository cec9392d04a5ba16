#pragma once

#include "render/Color.h"
#include "render/Image.h"

// Drawing into an image. Every operation clips against all four edges of the destination (and of
// the source for blits) with 64-bit arithmetic, so any coordinates and sizes are safe, however
// large or negative; nothing is ever written outside the destination.
namespace ledge::render {

// How a sprite is drawn: mirrored, colour-multiplied, flashed toward white, then alpha-blended.
struct BlitStyle {
    bool flipX = false; // mirror left-right
    bool flipY = false; // mirror top-bottom
    Tint tint{};        // multiplies the source colour (see applyTint)
    float flash = 0.0f; // fraction of the way toward white after the tint (see applyFlash)
};

// Blends `c` over every pixel of `r`.
void fillRect(Image& dst, Rect r, Color c);

// Blends a one-pixel outline along the inside edge of `r` (each pixel once, corners included).
void outlineRect(Image& dst, Rect r, Color c);

// Blends a line from (x0, y0) to (x1, y1), both ends included, each pixel once: one pixel per
// column (per row for steep lines), the one nearest the exact line, ties toward the smaller
// coordinate, so the pixels do not depend on the direction or on how much of the line is visible.
void drawLine(Image& dst, int x0, int y0, int x1, int y1, Color c);

// Draws the part `srcRect` of `src` with its top-left corner at (x, y) in `dst`. Parts of
// `srcRect` outside `src` draw nothing (they are not shifted into view).
void blit(Image& dst, const Image& src, Rect srcRect, int x, int y, const BlitStyle& style = {});

// The image enlarged `factor` times with nearest-neighbour sampling, for output.
// Throws std::invalid_argument when factor < 1 or the result would exceed kMaxImageSide.
Image scaled(const Image& src, int factor);

} // namespace ledge::render
