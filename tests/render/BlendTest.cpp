/*
 * Pins the exact 8-bit results of the per-pixel colour steps blendOver, applyTint and applyFlash,
 * so that a change in rounding, range limits or alpha handling shows up as a failed comparison.
 */
#include "render/Blend.h"

#include <gtest/gtest.h>

#include <limits>

namespace ledge::render {
namespace {

struct BlendCase {
    const char* what;
    Color dst;
    Color src;
    Color expected;
};

TEST(BlendTest, SourceOverRoundsToNearest) {
    // With a source alpha of 64, red becomes 255 * 64 / 255 = 64 and blue keeps the other 191. A
    // destination with zero alpha must not leak its hidden red into the result.
    const BlendCase cases[] = {
        {"opaque source replaces", {10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"transparent source keeps", {10, 20, 30, 255}, {200, 100, 50, 0}, {10, 20, 30, 255}},
        {"half white over black", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        {"quarter red over blue", {0, 0, 255, 255}, {255, 0, 0, 64}, {64, 0, 191, 255}},
        {"empty destination takes the source", {255, 0, 0, 0}, {0, 0, 255, 128}, {0, 0, 255, 128}},
        // Both translucent: alpha 0.502 + 0.502 * 0.498 = 0.752, colours weighted by their share.
        {"translucent over translucent", {255, 0, 0, 128}, {0, 0, 255, 128}, {85, 0, 170, 192}},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(blendOver(c.dst, c.src), c.expected) << c.what;
    }
}

TEST(BlendTest, TintMultipliesAndClampsFactors) {
    const Color c{200, 100, 50, 255};
    EXPECT_EQ(applyTint(c, Tint{}), c);
    // Alpha is scaled like the colours: 255 * 0.5 = 127.5, which rounds up to 128.
    EXPECT_EQ(applyTint(c, Tint{0.5f, 1.0f, 0.0f, 0.5f}), (Color{100, 100, 0, 128}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Factors above 1 act as 1; negative and NaN factors act as 0.
    EXPECT_EQ(applyTint(c, Tint{2.0f, -1.0f, nan, 1.0f}), (Color{200, 0, 0, 255}));
}

TEST(BlendTest, FlashMixesTowardWhiteAndKeepsAlpha) {
    EXPECT_EQ(applyFlash(Color{0, 100, 255, 77}, 0.0f), (Color{0, 100, 255, 77}));
    // Each colour moves half of its distance to 255: 100 + 155 * 0.5 = 177.5, rounded to 178.
    EXPECT_EQ(applyFlash(Color{0, 100, 255, 77}, 0.5f), (Color{128, 178, 255, 77}));
    EXPECT_EQ(applyFlash(Color{0, 100, 255, 77}, 1.0f), (Color{255, 255, 255, 77}));
    EXPECT_EQ(applyFlash(Color{0, 100, 255, 77}, 3.0f), (Color{255, 255, 255, 77}));
}

} // namespace
} // namespace ledge::render
