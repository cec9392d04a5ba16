/*
 * Exercises blitMapped, which copies a rectangle of one image into a rectangle of another,
 * turning, stretching, slicing or clipping it on the way. The tests draw tiny images whose pixels
 * all differ in red and then compare the red values found in the output with hand-worked ones, so
 * a wrong pixel shows which source pixel was taken instead. Outputs start black, and a pixel that
 * is still black shows that nothing was drawn there.
 */
#include "render/MappedBlit.h"

#include <gtest/gtest.h>

namespace ledge::render {
namespace {

// A 3 x 2 picture with a different value in every pixel: r = 10 * x + y + 1.
Image picture() {
    // The top row reads 1, 11, 21 and the bottom row 2, 12, 22: the tens give the column, the
    // units the row plus one.
    Image image(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.at(x, y) = Color{static_cast<std::uint8_t>(10 * x + y + 1), 0, 0, 255};
    return image;
}

// The picture's pixel values as drawn, row by row.
std::vector<std::vector<int>> drawn(const Image& out, Rect r) {
    // Nothing is clipped here, so the rectangle must lie inside the image.
    std::vector<std::vector<int>> rows;
    for (int y = r.y; y < r.y + r.h; ++y) {
        rows.emplace_back();
        for (int x = r.x; x < r.x + r.w; ++x) rows.back().push_back(out.at(x, y).r);
    }
    return rows;
}

// The order of the steps matters: transposing gives 1 2 / 11 12 / 21 22, and mirroring that
// left-right gives 2 1 / 12 11 / 22 21. Mirroring first would give 21 22 / 11 12 / 1 2 instead.
TEST(MappedBlitTest, EightOrientations) {
    using Rows = std::vector<std::vector<int>>;
    struct Case {
        Orientation o;
        Rows expected;
    };
    // Transpose first (Tiled's diagonal flip), then mirror left-right, then top-bottom.
    const Case cases[] = {
        {{false, false, false}, Rows{{1, 11, 21}, {2, 12, 22}}},
        {{true, false, false}, Rows{{21, 11, 1}, {22, 12, 2}}},
        {{false, true, false}, Rows{{2, 12, 22}, {1, 11, 21}}},
        {{true, true, false}, Rows{{22, 12, 2}, {21, 11, 1}}},
        {{false, false, true}, Rows{{1, 2}, {11, 12}, {21, 22}}},
        {{true, false, true}, Rows{{2, 1}, {12, 11}, {22, 21}}},
        {{false, true, true}, Rows{{21, 22}, {11, 12}, {1, 2}}},
        {{true, true, true}, Rows{{22, 21}, {12, 11}, {2, 1}}},
    };
    for (const Case& c : cases) {
        Image out(8, 8, kBlack);
        // A transposed 3 x 2 picture is 2 x 3, so the sides swap to keep one source pixel per
        // drawn pixel.
        const Rect dest{2, 3, c.o.transpose ? 2 : 3, c.o.transpose ? 3 : 2};
        blitMapped(out, picture(), Rect{0, 0, 3, 2}, dest, c.o);
        EXPECT_EQ(drawn(out, dest), c.expected) << c.o.flipX << c.o.flipY << c.o.transpose;
    }
}

TEST(MappedBlitTest, StretchesByNearestNeighbourAtPixelCentres) {
    Image out(6, 4, kBlack);
    // Output column 2 has its centre at 2.5 * 3 / 6 = 1.25, which picks source column 1, value 11.
    blitMapped(out, picture(), Rect{0, 0, 3, 2}, Rect{0, 0, 6, 4}, {});
    EXPECT_EQ(drawn(out, {0, 0, 6, 4}), (std::vector<std::vector<int>>{
                                            {1, 1, 11, 11, 21, 21},
                                            {1, 1, 11, 11, 21, 21},
                                            {2, 2, 12, 12, 22, 22},
                                            {2, 2, 12, 12, 22, 22}}));
    Image small(2, 1, kBlack);
    // The row centre falls exactly between the two rows and picks the lower one, hence 2 and 22.
    blitMapped(small, picture(), Rect{0, 0, 3, 2}, Rect{0, 0, 2, 1}, {});
    // Centres at 0.75 and 2.25 of 3 columns, 1 of 2 rows.
    EXPECT_EQ(drawn(small, {0, 0, 2, 1}), (std::vector<std::vector<int>>{{2, 22}}));
}

TEST(MappedBlitTest, SlicesKeepTheBordersAndRepeatTheMiddle) {
    // A 4 x 1 frame: border, middle, middle, border, stretched to 9.
    Image frame(4, 1);
    for (int x = 0; x < 4; ++x) frame.at(x, 0) = Color{static_cast<std::uint8_t>(x + 1), 0, 0, 255};
    Image out(9, 1, kBlack);
    // The borders take one pixel each, leaving 7 for the two middle pixels, so their last repeat
    // is cut after the 2.
    const SliceLayout slices{Slices{1, 1, 0, 0}, 9, 1};
    blitMapped(out, frame, frame.bounds(), Rect{0, 0, 9, 1}, {}, {}, &slices);
    EXPECT_EQ(drawn(out, {0, 0, 9, 1}), (std::vector<std::vector<int>>{{1, 2, 3, 2, 3, 2, 3, 2, 4}}));
}

TEST(MappedBlitTest, ClipsAtEveryEdgeAndSkipsSourceOutsideThePicture) {
    Image out(4, 4, kBlack);
    // Output (0, 0) is 2 right of and 1 below the destination's corner, so it shows source (2, 1),
    // value 22.
    blitMapped(out, picture(), Rect{0, 0, 3, 2}, Rect{-2, -1, 3, 2}, {});
    EXPECT_EQ(out.at(0, 0).r, 22);
    EXPECT_EQ(out.at(1, 0), kBlack);
    Image far(4, 4, kBlack);
    blitMapped(far, picture(), Rect{2, 0, 3, 2}, Rect{0, 0, 3, 2}, {});
    EXPECT_EQ(far.at(0, 0).r, 21);
    EXPECT_EQ(far.at(1, 0), kBlack); // beyond the picture's right edge
    Image mirrored(4, 4, kBlack);
    blitMapped(mirrored, picture(), Rect{2, 0, 3, 2}, Rect{0, 0, 3, 2}, Orientation{true, false, false});
    EXPECT_EQ(mirrored.at(0, 0), kBlack); // mirrored, the columns beyond the edge come first
    EXPECT_EQ(mirrored.at(1, 0), kBlack);
    EXPECT_EQ(mirrored.at(2, 0).r, 21);
    Image below(4, 4, kBlack);
    blitMapped(below, picture(), Rect{0, 1, 3, 2}, Rect{0, 0, 3, 2}, Orientation{false, true, false});
    EXPECT_EQ(below.at(0, 0), kBlack); // mirrored top-bottom, the row below the picture comes first
    EXPECT_EQ(below.at(0, 1).r, 2);
    // Right and bottom edges would be 2^31, one more than a 32-bit int holds; the call only has to
    // return.
    blitMapped(far, picture(), Rect{0, 0, 3, 2}, Rect{1 << 30, 1 << 30, 1 << 30, 1 << 30}, {});
}

} // namespace
} // namespace ledge::render
