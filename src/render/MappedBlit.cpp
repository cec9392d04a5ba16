#include "render/MappedBlit.h"

#include "render/Blend.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

// For each destination pixel (i, j) the picture coordinate is taken at the pixel's centre,
// p = floor((i + 0.5) * width / destWidth), then mirrored, then the axes are swapped for a
// transposed picture. Integer arithmetic throughout, so every build samples the same pixels.
namespace ledge::render {
namespace {

// Maps a coordinate of the stretched picture (0 <= v < stretched) back into the frame of `frameSize`.
int sliceCoordinate(int v, int stretched, int frameSize, int lowBorder, int highBorder) {
    if (v < lowBorder) return v;
    if (v >= stretched - highBorder) return frameSize - (stretched - v);
    const int middle = frameSize - lowBorder - highBorder;
    return lowBorder + (v - lowBorder) % middle;
}

bool slicesFit(const SliceLayout& s, int frameWidth, int frameHeight) {
    return s.width >= s.borders.left + s.borders.right + 1 && s.height >= s.borders.top + s.borders.bottom + 1 &&
           s.borders.left + s.borders.right < frameWidth && s.borders.top + s.borders.bottom < frameHeight;
}

// The style's tint, then its flash, on one source pixel.
Color shade(Color c, const BlitStyle& style) {
    if (style.tint != Tint{}) c = applyTint(c, style.tint);
    if (style.flash != 0.0f) c = applyFlash(c, style.flash);
    return c;
}

// The common case of an unstretched, unturned, unsliced picture (tiles, backdrops): the same
// pixels as the general loop below, taken row by row without the per-pixel mapping.
void blitStraight(Image& dst, const Image& src, Rect srcRect, Rect dest, const Orientation& o, const BlitStyle& style,
                  int i0, int i1, int j0, int j1) {
    const bool shaded = style.tint != Tint{} || style.flash != 0.0f;
    // Only the columns whose picture pixel lies inside the source image: sx = x0 + i, or x0 - i mirrored.
    // (64-bit, so no rectangle can overflow.)
    const std::int64_t x0 = o.flipX ? std::int64_t{srcRect.x} + srcRect.w - 1 : std::int64_t{srcRect.x};
    const int step = o.flipX ? -1 : 1;
    std::int64_t first = i0, last = i1;
    if (o.flipX) {
        first = std::max(first, x0 - (src.width() - 1));
        last = std::min(last, x0 + 1);
    } else {
        first = std::max(first, -x0);
        last = std::min(last, src.width() - x0);
    }
    if (first >= last) return;
    i0 = static_cast<int>(first);
    i1 = static_cast<int>(last);
    for (int j = j0; j < j1; ++j) {
        const std::int64_t sy = std::int64_t{srcRect.y} + (o.flipY ? std::int64_t{srcRect.h} - 1 - j : j);
        if (sy < 0 || sy >= src.height()) continue;
        // Rows are indexed, never offset: x0 and dest.x may lie outside them.
        const Color* from = &src.at(0, static_cast<int>(sy));
        Color* to = &dst.at(0, dest.y + j);
        for (int i = i0; i < i1; ++i) {
            Color c = from[x0 + step * i];
            if (c.a == 0) continue;
            if (shaded) c = shade(c, style);
            Color& d = to[dest.x + i];
            d = blendOver(d, c);
        }
    }
}

} // namespace

void blitMapped(Image& dst, const Image& src, Rect srcRect, Rect dest, const Orientation& o, const BlitStyle& style,
                const SliceLayout* slices) {
    if (dest.w <= 0 || dest.h <= 0 || srcRect.w <= 0 || srcRect.h <= 0) return;
    if (slices && !slicesFit(*slices, srcRect.w, srcRect.h)) slices = nullptr;

    // The picture before turning: the frame, or the frame grown by its slices.
    const std::int64_t pictureW = slices ? slices->width : srcRect.w;
    const std::int64_t pictureH = slices ? slices->height : srcRect.h;
    // Its size once turned, which is what is stretched over dest.
    const std::int64_t turnedW = o.transpose ? pictureH : pictureW;
    const std::int64_t turnedH = o.transpose ? pictureW : pictureH;

    const std::int64_t i0 = std::max<std::int64_t>(0, -std::int64_t{dest.x});
    const std::int64_t i1 = std::min<std::int64_t>(dest.w, std::int64_t{dst.width()} - dest.x);
    const std::int64_t j0 = std::max<std::int64_t>(0, -std::int64_t{dest.y});
    const std::int64_t j1 = std::min<std::int64_t>(dest.h, std::int64_t{dst.height()} - dest.y);
    if (i0 >= i1 || j0 >= j1) return;

    const bool shaded = style.tint != Tint{} || style.flash != 0.0f;
    const bool unscaledX = turnedW == dest.w;
    const bool unscaledY = turnedH == dest.h;
    if (unscaledX && unscaledY && !o.transpose && !slices)
        return blitStraight(dst, src, srcRect, dest, o, style, static_cast<int>(i0), static_cast<int>(i1),
                            static_cast<int>(j0), static_cast<int>(j1));

    for (std::int64_t j = j0; j < j1; ++j) {
        std::int64_t q = unscaledY ? j : ((2 * j + 1) * turnedH) / (2 * std::int64_t{dest.h});
        if (o.flipY) q = turnedH - 1 - q;
        Color* row = &dst.at(0, static_cast<int>(dest.y + j));
        for (std::int64_t i = i0; i < i1; ++i) {
            std::int64_t p = unscaledX ? i : ((2 * i + 1) * turnedW) / (2 * std::int64_t{dest.w});
            if (o.flipX) p = turnedW - 1 - p;
            std::int64_t px = o.transpose ? q : p;
            std::int64_t py = o.transpose ? p : q;
            if (slices) {
                px = sliceCoordinate(static_cast<int>(px), slices->width, srcRect.w, slices->borders.left,
                                     slices->borders.right);
                py = sliceCoordinate(static_cast<int>(py), slices->height, srcRect.h, slices->borders.top,
                                     slices->borders.bottom);
            }
            const std::int64_t sx = std::int64_t{srcRect.x} + px;
            const std::int64_t sy = std::int64_t{srcRect.y} + py;
            if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height()) continue;
            Color s = src.at(static_cast<int>(sx), static_cast<int>(sy));
            if (s.a == 0) continue;
            if (shaded) s = shade(s, style);
            Color& d = row[dest.x + i];
            d = blendOver(d, s);
        }
    }
}

Image spritePicture(const SpriteSheet& sheet, int index, int width, int height, bool flipX) {
    if (width < 1 || height < 1) throw std::invalid_argument("a sprite picture needs a size of at least 1 x 1");
    Image out(width, height);
    SliceLayout slices{sheet.slices(), width, height};
    Orientation orientation;
    orientation.flipX = flipX;
    blitMapped(out, sheet.atlas(), sheet.frame(index), out.bounds(), orientation, {},
               sheet.sliced() ? &slices : nullptr);
    return out;
}

} // namespace ledge::render
