/*
 * Checks clipping, mirroring, colour order and blending by drawing into small images and comparing
 * them with an expected picture. That picture comes from a slow reference loop, from pixels placed
 * by hand, from another drawing call or from an ASCII rendering. Many images start from a known
 * opaque background, so an untouched pixel can be told from a drawn one, and translucent colours
 * reveal a pixel that was blended twice. Coordinates near INT_MIN and INT_MAX recur because sums
 * and differences of them do not fit in an int.
 */
#include "render/Drawing.h"

#include "render/Blend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace ledge::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBackground{10, 20, 30, 255};

// A sprite whose every pixel differs, so a wrong source pixel is always visible.
Image numberedSprite(int width, int height) {
    Image sprite(width, height);
    // Red encodes the column and green the row. The values stay distinct for up to 16 columns and
    // rows: 15 * 16 + 1 = 241 fits a byte, while 16 * 16 + 1 = 257 would wrap to 1.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            sprite.at(x, y) =
                Color{static_cast<std::uint8_t>(x * 16 + 1), static_cast<std::uint8_t>(y * 16 + 1), 200, 255};
    }
    return sprite;
}

// The definition of blit, pixel by pixel over the destination: slow, but obviously right.
Image referenceBlit(Image dst, const Image& src, Rect r, int x, int y, bool flipX, bool flipY) {
    // Walking the destination instead of the source means no clipping arithmetic is needed and no
    // pixel is blended more than once. The image is passed by value, so the caller's copy stays as
    // it was.
    for (int py = 0; py < dst.height(); ++py) {
        for (int px = 0; px < dst.width(); ++px) {
            // The offset into the drawn rectangle is taken in 64 bits, because px - INT_MIN
            // overflows an int.
            const std::int64_t i = std::int64_t{px} - x;
            const std::int64_t j = std::int64_t{py} - y;
            // A zero or negative size draws nothing: once i is at least 0, it is also at least
            // r.w.
            if (i < 0 || j < 0 || i >= r.w || j >= r.h) continue;
            // Mirroring is relative to the whole requested rectangle, not to its visible part.
            // With r.x = 0 and r.w = 4, offset 0 reads column 3 and offset 3 reads column 0.
            const std::int64_t sx = flipX ? std::int64_t{r.x} + r.w - 1 - i : r.x + i;
            const std::int64_t sy = flipY ? std::int64_t{r.y} + r.h - 1 - j : r.y + j;
            // Where the rectangle reaches past the source there is nothing to read, so the
            // destination pixel keeps its colour.
            if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height()) continue;
            dst.at(px, py) = blendOver(dst.at(px, py), src.at(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
    return dst;
}

struct ClipCase {
    const char* what;
    Rect source;
    int x;
    int y;
};

TEST(DrawingTest, BlitClipsAtEveryEdgeLikeTheReference) {
    const Image sprite = numberedSprite(4, 3);
    // The "just outside" rows touch an edge without overlapping it: 4 columns drawn at x = -4 end
    // at column -1, and x = 8 is the first column past the 8-pixel destination. The INT_MIN and
    // INT_MAX rows make position plus size, or its mirrored form, exceed the int range.
    const ClipCase cases[] = {
        {"inside", {0, 0, 4, 3}, 2, 2},
        {"over the left edge", {0, 0, 4, 3}, -2, 1},
        {"over the top edge", {0, 0, 4, 3}, 1, -2},
        {"over the right edge", {0, 0, 4, 3}, 6, 1},
        {"over the bottom edge", {0, 0, 4, 3}, 1, 6},
        {"over the top-left corner", {0, 0, 4, 3}, -3, -2},
        {"over the bottom-right corner", {0, 0, 4, 3}, 7, 6},
        {"just outside left", {0, 0, 4, 3}, -4, 0},
        {"just outside right", {0, 0, 4, 3}, 8, 0},
        {"just outside top", {0, 0, 4, 3}, 0, -3},
        {"just outside bottom", {0, 0, 4, 3}, 0, 8},
        {"larger than the destination", {0, 0, 4, 3}, -1, -1},
        {"sub-rectangle", {1, 1, 2, 2}, 3, 3},
        {"source rectangle past the source's left and top", {-2, -1, 4, 3}, 2, 2},
        {"source rectangle past the source's right and bottom", {2, 1, 5, 5}, 0, 0},
        {"source rectangle entirely outside the source", {10, 10, 4, 3}, 0, 0},
        {"empty source rectangle", {0, 0, 0, 3}, 2, 2},
        {"negative source size", {0, 0, -4, -3}, 2, 2},
        {"most negative position", {0, 0, 4, 3}, INT_MIN, INT_MIN},
        {"most positive position", {0, 0, 4, 3}, INT_MAX, INT_MAX},
        {"huge source rectangle", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0},
        {"huge source rectangle far away", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, INT_MIN, 3},
        {"huge size at a huge position", {-2, -1, INT_MAX, INT_MAX}, INT_MAX - 1, 0},
    };
    for (const ClipCase& c : cases) {
        for (const bool flipX : {false, true}) {
            for (const bool flipY : {false, true}) {
                // Each combination gets a fresh destination, and the reference is computed before
                // blit changes it, so both start from the same pixels.
                Image dst(8, 8, kBackground);
                const Image expected = referenceBlit(dst, sprite, c.source, c.x, c.y, flipX, flipY);
                blit(dst, sprite, c.source, c.x, c.y, BlitStyle{flipX, flipY});
                EXPECT_EQ(dst, expected) << c.what << (flipX ? ", mirrored left-right" : "")
                                         << (flipY ? ", mirrored top-bottom" : "");
            }
        }
    }
}

TEST(DrawingTest, BlitMirrorsEachAxis) {
    Image sprite(3, 2);
    const Color a{1, 0, 0, 255}, b{2, 0, 0, 255}, c{3, 0, 0, 255};
    const Color d{4, 0, 0, 255}, e{5, 0, 0, 255}, f{6, 0, 0, 255};
    sprite.at(0, 0) = a, sprite.at(1, 0) = b, sprite.at(2, 0) = c;
    sprite.at(0, 1) = d, sprite.at(1, 1) = e, sprite.at(2, 1) = f;

    // The sprite is opaque and covers the whole 3 x 2 destination, so the result holds just the
    // rearranged sprite pixels.
    auto drawn = [&](bool flipX, bool flipY) {
        Image dst(3, 2);
        blit(dst, sprite, sprite.bounds(), 0, 0, BlitStyle{flipX, flipY});
        return dst;
    };
    EXPECT_EQ(drawn(false, false), sprite);
    Image mirroredX(3, 2);
    mirroredX.at(0, 0) = c, mirroredX.at(1, 0) = b, mirroredX.at(2, 0) = a;
    mirroredX.at(0, 1) = f, mirroredX.at(1, 1) = e, mirroredX.at(2, 1) = d;
    EXPECT_EQ(drawn(true, false), mirroredX);
    Image mirroredY(3, 2);
    mirroredY.at(0, 0) = d, mirroredY.at(1, 0) = e, mirroredY.at(2, 0) = f;
    mirroredY.at(0, 1) = a, mirroredY.at(1, 1) = b, mirroredY.at(2, 1) = c;
    EXPECT_EQ(drawn(false, true), mirroredY);
    // Both mirrors together turn the picture by 180 degrees, so the last pixel of the sprite comes
    // first.
    Image rotated(3, 2);
    rotated.at(0, 0) = f, rotated.at(1, 0) = e, rotated.at(2, 0) = d;
    rotated.at(0, 1) = c, rotated.at(1, 1) = b, rotated.at(2, 1) = a;
    EXPECT_EQ(drawn(true, true), rotated);
}

TEST(DrawingTest, MirroredSubRectangleClippedOnTheLeftKeepsItsRightColumns) {
    // Mirrored, the sprite's right column is drawn first; with the first destination column off
    // screen, what shows is the sprite's columns 1 and 0, in that order.
    const Image sprite = numberedSprite(3, 1);
    Image dst(4, 1, kBackground);
    blit(dst, sprite, sprite.bounds(), -1, 0, BlitStyle{.flipX = true});
    EXPECT_EQ(dst.at(0, 0), sprite.at(1, 0));
    EXPECT_EQ(dst.at(1, 0), sprite.at(0, 0));
    // Three columns drawn from x = -1 end at column 1, so column 2 must be untouched.
    EXPECT_EQ(dst.at(2, 0), kBackground);
}

TEST(DrawingTest, BlitTintsThenFlashesThenBlends) {
    Image sprite(2, 1);
    sprite.at(0, 0) = Color{100, 50, 0, 255};
    sprite.at(1, 0) = Color{100, 50, 0, 0}; // transparent pixels stay invisible, flashed or not
    Image dst(2, 1, kBackground);
    // The order shows in red: flashing first would give 178 and then 178 * 0.5 = 89, not 153. Blue
    // starts at 0, which the tint cannot change, so the flash alone takes it to 128.
    blit(dst, sprite, sprite.bounds(), 0, 0, BlitStyle{.tint = {0.5f, 1.0f, 1.0f, 1.0f}, .flash = 0.5f});
    EXPECT_EQ(dst.at(0, 0), (Color{153, 153, 128, 255})); // r: 100 * 0.5 = 50, then halfway to 255
    EXPECT_EQ(dst.at(1, 0), kBackground);

    Image faded(1, 1, kBackground);
    // A tint of 0.5 on alpha turns the opaque pixel into one of alpha 128, so the background shows
    // through. This holds only if the tint is applied before the blend.
    blit(faded, sprite, Rect{0, 0, 1, 1}, 0, 0, BlitStyle{.tint = {1.0f, 1.0f, 1.0f, 0.5f}});
    EXPECT_EQ(faded.at(0, 0), blendOver(kBackground, Color{100, 50, 0, 128}));
}

TEST(DrawingTest, FillRectClipsAndBlends) {
    Image dst(4, 4, kBackground);
    // The rectangle covers columns -2 to 1 and rows 3 to 102; only columns 0 and 1 of row 3 lie
    // inside the image.
    fillRect(dst, Rect{-2, 3, 4, 100}, kRed);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.at(x, y), (x < 2 && y == 3) ? kRed : kBackground) << x << "," << y;
    }
    Image huge(3, 3, kBackground);
    fillRect(huge, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kRed); // ends at -2, -2: nothing shows
    EXPECT_EQ(huge, Image(3, 3, kBackground));
    // This one ends at INT_MAX - 1 and covers the whole image. It builds on the fill above having
    // left every pixel as background.
    fillRect(huge, Rect{-1, -1, INT_MAX, INT_MAX}, Color{255, 255, 255, 128});
    EXPECT_EQ(huge, Image(3, 3, blendOver(kBackground, Color{255, 255, 255, 128})));
}

TEST(DrawingTest, OutlineBlendsEachPixelOnce) {
    const Color glass{255, 255, 255, 128};
    // Over red 10, one blend of this colour gives 133 and a second would give 194, so a corner
    // drawn by both of its sides would fail the comparison.
    const Color once = blendOver(kBackground, glass);
    Image dst(5, 4, kBackground);
    outlineRect(dst, Rect{0, 0, 5, 4}, glass);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool edge = x == 0 || y == 0 || x == 4 || y == 3;
            EXPECT_EQ(dst.at(x, y), edge ? once : kBackground) << x << "," << y;
        }
    }
    // In a rectangle one pixel wide or high, opposite sides fall on the same pixels. The outline
    // must then equal a plain fill, again with one blend per pixel.
    for (const Rect thin : {Rect{1, 1, 1, 3}, Rect{1, 1, 3, 1}, Rect{1, 1, 1, 1}}) {
        Image line(5, 5, kBackground);
        outlineRect(line, thin, glass);
        Image filled(5, 5, kBackground);
        fillRect(filled, thin, glass);
        EXPECT_EQ(line, filled) << thin.w << " x " << thin.h;
    }
    Image far(3, 3, kBackground);
    // Here x + w is about twice INT_MAX, so a right edge computed in int would overflow and could
    // wrap back into view.
    outlineRect(far, Rect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, kRed);
    outlineRect(far, Rect{INT_MIN, INT_MIN, 2, 2}, kRed);
    EXPECT_EQ(far, Image(3, 3, kBackground));
}

// The pixels of a line as a picture: '#' where the line is, '.' elsewhere.
std::string lineArt(int width, int height, int x0, int y0, int x1, int y1) {
    // The colour test below needs an opaque line colour: a translucent one would blend with the
    // background and never equal kRed.
    Image dst(width, height, kBackground);
    drawLine(dst, x0, y0, x1, y1, kRed);
    std::string art;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            art += dst.at(x, y) == kRed ? '#' : '.';
        art += '\n';
    }
    return art;
}

TEST(DrawingTest, LinesTakeTheNearestPixelWhicheverWayTheyAreDrawn) {
    // The ideal line passes halfway between rows at x = 1 (y = 0.5) and x = 3 (y = 1.5). Both ties
    // go to the upper row, and the reversed line below must settle them the same way.
    EXPECT_EQ(lineArt(5, 3, 0, 0, 4, 2), "##...\n..##.\n....#\n");
    EXPECT_EQ(lineArt(5, 3, 4, 2, 0, 0), "##...\n..##.\n....#\n");
    EXPECT_EQ(lineArt(3, 3, 0, 2, 2, 0), "..#\n.#.\n#..\n");
    EXPECT_EQ(lineArt(3, 4, 1, 0, 1, 3), ".#.\n.#.\n.#.\n.#.\n");
    // Equal endpoints still draw one pixel.
    EXPECT_EQ(lineArt(3, 2, 1, 1, 1, 1), "...\n.#.\n");
}

TEST(DrawingTest, ClippedLineShowsTheSamePixelsAsTheWholeLine) {
    // Seen through a window of a larger picture, every line must look the same as when drawn whole.
    const int lines[][4] = {
        {-10, 3, 40, 17}, {5, -20, 12, 50}, {30, 30, -5, 2}, {-7, -7, 40, 40}, {2, 40, 28, -9}};
    // The window is the 16 x 16 area at (16, 16) of the larger picture, hence the shift. Some
    // endpoints fall outside the larger picture too, so both calls may clip, but at different
    // places. Restarting the rounding at the clipped end would shift pixels and show here.
    for (const auto& l : lines) {
        Image whole(48, 48, kBackground);
        drawLine(whole, l[0] + 16, l[1] + 16, l[2] + 16, l[3] + 16, kRed);
        Image window(16, 16, kBackground);
        drawLine(window, l[0], l[1], l[2], l[3], kRed);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(window.at(x, y), whole.at(x + 16, y + 16)) << l[0] << "," << l[1];
        }
    }
}

TEST(DrawingTest, LineAcrossTheWholeIntRangeIsClippedQuickly) {
    // Each axis spans 4294967295, which does not fit in an int, and stepping over it pixel by
    // pixel would take billions of steps. The slope is exactly 1 and the line passes through (0,
    // 0).
    EXPECT_EQ(lineArt(3, 3, INT_MIN, INT_MIN, INT_MAX, INT_MAX), "#..\n.#.\n..#\n");
    EXPECT_EQ(lineArt(3, 3, INT_MIN, 1, INT_MAX, 1), "...\n###\n...\n");
    EXPECT_EQ(lineArt(3, 3, INT_MAX, INT_MIN, INT_MAX, INT_MAX), "...\n...\n...\n");
    // Each pixel once: a translucent line has one shade everywhere.
    Image dst(4, 1, kBackground);
    drawLine(dst, INT_MIN, 0, INT_MAX, 0, Color{255, 255, 255, 128});
    EXPECT_EQ(dst, Image(4, 1, blendOver(kBackground, Color{255, 255, 255, 128})));
}

TEST(DrawingTest, ScaledRepeatsEachPixel) {
    Image src(2, 1);
    src.at(0, 0) = kRed;
    src.at(1, 0) = kBackground;
    const Image big = scaled(src, 3);
    ASSERT_EQ(big.width(), 6);
    ASSERT_EQ(big.height(), 3);
    // With a factor of 3, destination column x shows source column x / 3: columns 0 to 2 are red
    // and 3 to 5 background, repeated on all three rows.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(big.at(x, y), x < 3 ? kRed : kBackground);
    }
    EXPECT_EQ(scaled(src, 1), src);
    EXPECT_THROW(scaled(src, 0), std::invalid_argument);
    EXPECT_THROW(scaled(src, -2), std::invalid_argument);
    // A positive factor is refused as well when the scaled sides would exceed kMaxImageSide.
    EXPECT_THROW(scaled(Image(kViewWidth, kViewHeight), kMaxImageSide), std::invalid_argument);
}

TEST(DrawingTest, ImageRejectsImpossibleSizesAndIgnoresOutsideAccess) {
    EXPECT_THROW(Image(-1, 4), std::invalid_argument);
    EXPECT_THROW(Image(4, kMaxImageSide + 1), std::invalid_argument);
    Image image(2, 2, kBackground);
    // Writes outside the image are dropped without an error. Column 2 is the nearest miss, since a
    // width of 2 ends at column 1.
    image.setPixel(-1, 0, kRed);
    image.setPixel(2, 1, kRed);
    image.setPixel(INT_MIN, INT_MAX, kRed);
    EXPECT_EQ(image, Image(2, 2, kBackground));
    // A read outside gives kTransparent, not the colour the image was filled with.
    EXPECT_EQ(image.pixel(5, 0), kTransparent);
    image.clear(kRed);
    EXPECT_EQ(image, Image(2, 2, kRed));
}

} // namespace
} // namespace ledge::render
