#pragma once

#include "render/Drawing.h"
#include "render/Image.h"
#include "render/SpriteSheet.h"

// Drawing a picture into a rectangle of any size and any of the eight axis-aligned orientations:
// tiles with Tiled's flip flags, sprites that are scaled, mirrored or turned by quarter turns.
namespace ledge::render {

// How the picture is turned: first transposed (rows become columns, Tiled's diagonal flip), then
// mirrored left-right, then top-bottom.
struct Orientation {
    bool flipX = false;
    bool flipY = false;
    bool transpose = false;

    bool operator==(const Orientation&) const = default;
};

// A picture stretched by repetition: its borders stay, its middle repeats until the picture is
// width × height (used when the frame is smaller than that and the slices fit).
struct SliceLayout {
    Slices borders;
    int width = 0;
    int height = 0;
};

// Draws the part `srcRect` of `src`, turned by `orientation`, over `dest` with nearest-neighbour
// sampling at pixel centres; shaded and blended like blit. With `slices`, the picture first grows
// to the slice layout's size by repeating its middle. Clipped against every edge; parts of
// `srcRect` outside `src` draw nothing.
void blitMapped(Image& dst, const Image& src, Rect srcRect, Rect dest, const Orientation& orientation,
                const BlitStyle& style = {}, const SliceLayout* slices = nullptr);

// Frame `index` of `sheet` as the game draws a sprite of width × height showing it (a sliced sheet
// repeats its middle, any other is stretched), mirrored left-right when `flipX`, on transparency:
// a picture of a game object for another program (the Tiled templates' tiles). Throws
// std::invalid_argument for a side outside [1, kMaxImageSide]; a missing frame leaves it empty.
Image spritePicture(const SpriteSheet& sheet, int index, int width, int height, bool flipX = false);

} // namespace ledge::render
