#include "render/Drawing.h"

#include "render/Blend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ledge::render {
namespace {

// A half-open range of 64-bit coordinates; int sums like x + w cannot overflow in it.
struct Span {
    std::int64_t begin;
    std::int64_t end;

    bool empty() const { return begin >= end; }
};

Span intersect(Span a, Span b) {
    return Span{std::max(a.begin, b.begin), std::min(a.end, b.end)};
}

// The offsets i in [0, length) that land inside [0, limit) at start + i.
Span visibleOffsets(std::int64_t start, std::int64_t length, std::int64_t limit) {
    return intersect(Span{0, length}, Span{-start, limit - start});
}

// The offsets i in [0, length) whose mirrored source position start + length - 1 - i is inside [0, limit).
Span visibleMirroredOffsets(std::int64_t start, std::int64_t length, std::int64_t limit) {
    return intersect(Span{0, length}, Span{start + length - limit, start + length});
}

void blendPixel(Image& dst, std::int64_t x, std::int64_t y, Color c) {
    Color& d = dst.at(static_cast<int>(x), static_cast<int>(y));
    d = blendOver(d, c);
}

void fillSpans(Image& dst, Span xs, Span ys, Color c) {
    xs = intersect(xs, Span{0, dst.width()});
    ys = intersect(ys, Span{0, dst.height()});
    if (xs.empty() || ys.empty() || c.a == 0) return;
    for (std::int64_t y = ys.begin; y < ys.end; ++y) {
        for (std::int64_t x = xs.begin; x < xs.end; ++x)
            blendPixel(dst, x, y, c);
    }
}

Color shade(Color c, const BlitStyle& style) {
    if (style.tint != Tint{}) c = applyTint(c, style.tint);
    if (style.flash != 0.0f) c = applyFlash(c, style.flash);
    return c;
}

} // namespace

void fillRect(Image& dst, Rect r, Color c) {
    fillSpans(dst, Span{r.x, std::int64_t{r.x} + r.w}, Span{r.y, std::int64_t{r.y} + r.h}, c);
}

void outlineRect(Image& dst, Rect r, Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    const Span xs{r.x, std::int64_t{r.x} + r.w};
    const Span ys{r.y, std::int64_t{r.y} + r.h};
    fillSpans(dst, xs, Span{ys.begin, ys.begin + 1}, c);
    if (r.h == 1) return;
    fillSpans(dst, xs, Span{ys.end - 1, ys.end}, c);
    // The side strips skip the corner rows so translucent colours are not blended twice.
    const Span inner{ys.begin + 1, ys.end - 1};
    fillSpans(dst, Span{xs.begin, xs.begin + 1}, inner, c);
    if (r.w > 1) fillSpans(dst, Span{xs.end - 1, xs.end}, inner, c);
}

void drawLine(Image& dst, int x0, int y0, int x1, int y1, Color c) {
    // Step along the major axis; the minor coordinate of step i is the exact value
    // minor0 + i * dMinor / dMajor rounded to nearest, ties toward the smaller coordinate so that a
    // line drawn in either direction has the same pixels. Computing it directly, instead of
    // carrying an error term, lets us visit only the steps whose major coordinate is on screen.
    const bool xMajor = std::llabs(std::int64_t{x1} - x0) >= std::llabs(std::int64_t{y1} - y0);
    const std::int64_t major0 = xMajor ? x0 : y0;
    const std::int64_t minor0 = xMajor ? y0 : x0;
    const std::int64_t dMajor = xMajor ? std::int64_t{x1} - x0 : std::int64_t{y1} - y0;
    const std::int64_t dMinor = xMajor ? std::int64_t{y1} - y0 : std::int64_t{x1} - x0;
    const std::int64_t majorLimit = xMajor ? dst.width() : dst.height();
    const std::int64_t minorLimit = xMajor ? dst.height() : dst.width();
    const std::int64_t majorStep = dMajor < 0 ? -1 : 1;
    const std::int64_t minorStep = dMinor < 0 ? -1 : 1;
    const std::int64_t length = std::llabs(dMajor);
    const std::int64_t rise = std::llabs(dMinor);
    // round(a / b) = floor((2a + b) / 2b) rounds ties up; one less in the numerator rounds them down.
    const std::int64_t tieBias = minorStep > 0 ? length - 1 : length;

    // Steps i in [0, length] whose major coordinate major0 + i * majorStep is in [0, majorLimit).
    const Span steps = majorStep > 0 ? visibleOffsets(major0, length + 1, majorLimit)
                                     : visibleMirroredOffsets(major0 - length, length + 1, majorLimit);
    for (std::int64_t i = steps.begin; i < steps.end; ++i) {
        // 2 * i * rise reaches 2^65 for ends at opposite corners of the int range.
        const auto offset =
            length == 0
                ? 0
                : static_cast<std::int64_t>((static_cast<__int128>(2) * i * rise + tieBias) / (2 * length));
        const std::int64_t major = major0 + i * majorStep;
        const std::int64_t minor = minor0 + offset * minorStep;
        if (minor < 0 || minor >= minorLimit) continue;
        if (xMajor) {
            blendPixel(dst, major, minor, c);
        } else {
            blendPixel(dst, minor, major, c);
        }
    }
}

void blit(Image& dst, const Image& src, Rect srcRect, int x, int y, const BlitStyle& style) {
    const Span columns = intersect(visibleOffsets(x, srcRect.w, dst.width()),
                                   style.flipX ? visibleMirroredOffsets(srcRect.x, srcRect.w, src.width())
                                               : visibleOffsets(srcRect.x, srcRect.w, src.width()));
    const Span rows = intersect(visibleOffsets(y, srcRect.h, dst.height()),
                                style.flipY ? visibleMirroredOffsets(srcRect.y, srcRect.h, src.height())
                                            : visibleOffsets(srcRect.y, srcRect.h, src.height()));
    if (columns.empty() || rows.empty()) return;

    for (std::int64_t j = rows.begin; j < rows.end; ++j) {
        const std::int64_t sy = style.flipY ? std::int64_t{srcRect.y} + srcRect.h - 1 - j : srcRect.y + j;
        for (std::int64_t i = columns.begin; i < columns.end; ++i) {
            const std::int64_t sx = style.flipX ? std::int64_t{srcRect.x} + srcRect.w - 1 - i : srcRect.x + i;
            const Color s = src.at(static_cast<int>(sx), static_cast<int>(sy));
            if (s.a == 0) continue;
            blendPixel(dst, x + i, y + j, shade(s, style));
        }
    }
}

Image scaled(const Image& src, int factor) {
    if (factor < 1 || std::int64_t{src.width()} * factor > kMaxImageSide ||
        std::int64_t{src.height()} * factor > kMaxImageSide) {
        throw std::invalid_argument("cannot scale a " + std::to_string(src.width()) + " x " +
                                    std::to_string(src.height()) + " image by " + std::to_string(factor));
    }
    Image out(src.width() * factor, src.height() * factor);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x)
            out.at(x, y) = src.at(x / factor, y / factor);
    }
    return out;
}

} // namespace ledge::render
