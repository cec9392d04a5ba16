/*
 * Writes small pictures through GifWriter into a scratch folder and checks what ends up on disk.
 * readGif decodes a result with giflib to get its pixels and delays, while fileBytes gives the raw
 * bytes for the tests on reproducibility and looping. sceneFrame and writeScene supply the shared
 * moving scene: GifClock produces the delays, addFrame takes them with the pictures, and finish
 * comes last, before the file is read. Colour reduction, refused input and the clock's rounding
 * are tested separately.
 */
#include "render/GifWriter.h"

#include "ScratchDir.h"
#include "render/Drawing.h"
#include "render/Palette.h"
#include "render/RenderError.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace ledge::render {
namespace {

// A GIF read back with giflib: each frame's pixels as opaque colours, and its delay.
struct ReadFrame {
    Image pixels;
    int delay = 0;
};

// Throws when giflib cannot open or decode the file, which gtest reports as a failure of the
// calling test. A picture is taken as stored, at the size in its own descriptor; frame offsets and
// disposal are not applied.
std::vector<ReadFrame> readGif(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) throw std::runtime_error("giflib cannot open " + path.string());
    // Owns the handle from here on, so the throw after a failed DGifSlurp still closes the file.
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error("giflib cannot read " + path.string());

    std::vector<ReadFrame> frames;
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& saved = gif->SavedImages[n];
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        ReadFrame frame{Image(saved.ImageDesc.Width, saved.ImageDesc.Height)};
        // Raster bytes run row by row: with width 16, i = 35 is x = 3, y = 2.
        for (int i = 0; i < saved.ImageDesc.Width * saved.ImageDesc.Height; ++i) {
            const GifColorType c = map->Colors[saved.RasterBits[i]];
            frame.pixels.at(i % saved.ImageDesc.Width, i / saved.ImageDesc.Width) =
                Color{c.Red, c.Green, c.Blue, 255};
        }
        // A frame without a graphics control extension ends up with delay 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, n, &control);
        frame.delay = control.DelayTime;
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frame n of a small moving scene: a block stepping right over a two-colour background.
Image sceneFrame(int n) {
    Image frame(16, 9, Color{20, 30, 60, 255});
    fillRect(frame, Rect{0, 6, 16, 3}, Color{90, 60, 30, 255});
    // The block covers columns 2 + 3n to 4 + 3n. It is whole up to n = 3 (columns 11 to 13); n = 4
    // reaches column 16, one past the edge, and n = 5 starts at 17, outside the picture.
    fillRect(frame, Rect{2 + n * 3, 2, 3, 4}, Color{240, 200, 40, 255});
    return frame;
}

void writeScene(const std::filesystem::path& path, int frames) {
    GifWriter gif(path, 16, 9);
    GifClock clock;
    for (int n = 0; n < frames; ++n)
        gif.addFrame(sceneFrame(n), clock.advance());
    gif.finish();
}

TEST(GifWriterTest, GiflibReadsBackEveryFrameWithItsPixelsAndDelay) {
    ScratchDir dir;
    writeScene(dir / "scene.gif", 4);
    const std::vector<ReadFrame> frames = readGif(dir / "scene.gif");
    ASSERT_EQ(frames.size(), 4u);
    // The clock's running total is 100/60 per frame, rounded up: 1.67, 3.33, 5 and 6.67 become 2,
    // 4, 5 and 7, and the delays are the differences.
    const int delays[] = {2, 2, 1, 2};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(frames[n].pixels, sceneFrame(n)) << "frame " << n;
        EXPECT_EQ(frames[n].delay, delays[n]) << "frame " << n;
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"scene.gif"});
}

TEST(GifWriterTest, SameFramesGiveTheSameBytes) {
    ScratchDir dir;
    writeScene(dir / "a.gif", 6);
    writeScene(dir / "b.gif", 6);
    const std::vector<std::uint8_t> a = fileBytes(dir / "a.gif");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, fileBytes(dir / "b.gif"));
}

// A frame equal to the one before it adds its delay to that one: 2 + 2 + 1 = 5. The last picture
// equals the first but follows a different one, so it stays a frame of its own.
TEST(GifWriterTest, RepeatedFramesMergeIntoOneLongerFrame) {
    ScratchDir dir;
    {
        GifWriter gif(dir / "still.gif", 16, 9);
        gif.addFrame(sceneFrame(0), 2);
        gif.addFrame(sceneFrame(0), 2);
        gif.addFrame(sceneFrame(0), 1);
        gif.addFrame(sceneFrame(1), 2);
        gif.addFrame(sceneFrame(0), 2);
        gif.finish();
    }
    const std::vector<ReadFrame> frames = readGif(dir / "still.gif");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].delay, 5);
    EXPECT_EQ(frames[0].pixels, sceneFrame(0));
    EXPECT_EQ(frames[1].pixels, sceneFrame(1));
    EXPECT_EQ(frames[2].pixels, sceneFrame(0));
}

// The gradient has 32 x 16 = 512 different colours, more than the 256 a GIF colour table can hold,
// so indexColors cannot keep them exactly.
TEST(GifWriterTest, ManyColoursFallBackToTheFixedCube) {
    Image gradient(32, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            gradient.at(x, y) =
                Color{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 16), 100, 255};
        }
    }
    gradient.at(0, 0) = kWhite;
    gradient.at(1, 0) = kBlack;
    const IndexedImage indexed = indexColors(gradient);
    EXPECT_FALSE(indexed.exact);

    ScratchDir dir;
    GifWriter gif(dir / "gradient.gif", 32, 16);
    gif.addFrame(gradient, 10);
    gif.finish();
    const std::vector<ReadFrame> frames = readGif(dir / "gradient.gif");
    ASSERT_EQ(frames.size(), 1u);
    const Image& back = frames[0].pixels;
    // The cube holds black and white exactly, and every channel lands within half a level step.
    EXPECT_EQ(back.at(0, 0), kWhite);
    EXPECT_EQ(back.at(1, 0), kBlack);
    // Halves of 51 and 42.5 (255 / 5 and 255 / 6) are 25.5 and 21.25, which fit under the limits
    // 26 and 22.
    for (int y = 0; y < 16; ++y) {
        for (int x = 2; x < 32; ++x) {
            const Color want = gradient.at(x, y);
            const Color got = back.at(x, y);
            EXPECT_LE(std::abs(want.r - got.r), 26) << x << "," << y;
            EXPECT_LE(std::abs(want.g - got.g), 22) << x << "," << y;
            EXPECT_LE(std::abs(want.b - got.b), 26) << x << "," << y;
        }
    }
}

TEST(GifWriterTest, ExactPaletteFollowsFirstAppearanceAndCompositesOverBlack) {
    Image image(4, 1);
    image.at(0, 0) = Color{9, 9, 9, 255};
    image.at(1, 0) = Color{200, 100, 50, 0}; // fully transparent: black
    image.at(2, 0) = Color{200, 100, 50, 128};
    image.at(3, 0) = Color{9, 9, 9, 255};
    const IndexedImage indexed = indexColors(image);
    EXPECT_TRUE(indexed.exact);
    // Three colours are in use, yet the table has four entries: GIF colour table sizes are powers
    // of two.
    ASSERT_EQ(indexed.palette.size(), 4u);
    EXPECT_EQ(indexed.palette[0], (Color{9, 9, 9, 255}));
    EXPECT_EQ(indexed.palette[1], kBlack);
    // Alpha 128 keeps 128 / 255 of each channel: 200 gives 100.4, 100 gives 50.2 and 50 gives
    // 25.1.
    EXPECT_EQ(indexed.palette[2], (Color{100, 50, 25, 255}));
    EXPECT_EQ(indexed.indices, (std::vector<std::uint8_t>{0, 1, 2, 0}));
}

TEST(GifWriterTest, FailuresLeaveNoFileUnderTheTargetName) {
    ScratchDir dir;
    try {
        GifWriter gif(dir / "missing-folder" / "a.gif", 16, 9);
        FAIL() << "expected an error";
    } catch (const RenderError& e) {
        // rfind from position 0 can match just at the beginning, so this asks whether the message
        // starts with the path and the reason.
        EXPECT_EQ(
            std::string(e.what()).rfind((dir / "missing-folder" / "a.gif").string() + ": cannot write", 0),
            0u)
            << e.what();
    }
    {
        // Destroyed without finish, so its frame must leave no file, under the target name or a
        // temporary one.
        GifWriter abandoned(dir / "abandoned.gif", 16, 9);
        abandoned.addFrame(sceneFrame(0), 2);
    }
    {
        GifWriter empty(dir / "empty.gif", 16, 9);
        EXPECT_THROW(empty.finish(), RenderError);
    }
    {
        GifWriter wrongSize(dir / "wrong.gif", 16, 9);
        EXPECT_THROW(wrongSize.addFrame(Image(8, 9), 2), std::invalid_argument);
        EXPECT_THROW(wrongSize.addFrame(sceneFrame(0), -1), std::invalid_argument);
        // One more than the 16-bit delay field of a GIF can hold.
        EXPECT_THROW(wrongSize.addFrame(sceneFrame(0), 65536), std::invalid_argument);
    }
    EXPECT_THROW(GifWriter(dir / "zero.gif", 0, 9), std::invalid_argument);
    EXPECT_TRUE(dir.entries().empty());
}

// Any side from 1 to kMaxImageSide is written, the thinnest strips included; one past either end
// is refused.
TEST(GifWriterTest, EverySideFromOneToTheLimitIsWritten) {
    ScratchDir dir;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{1, 7}, std::pair{kMaxImageSide, 1}}) {
        Image frame(w, h, Color{20, 30, 60, 255});
        // Marks the far corner, so a lost last row or column shows. For 1 x 1 the mark is the
        // whole picture, which makes a one-colour image.
        frame.at(w - 1, h - 1) = Color{240, 200, 40, 255};
        const std::filesystem::path path = dir / ("strip-" + std::to_string(w) + "x" + std::to_string(h) + ".gif");
        GifWriter gif(path, w, h);
        gif.addFrame(frame, 2);
        gif.finish();
        const std::vector<ReadFrame> frames = readGif(path);
        ASSERT_EQ(frames.size(), 1u) << w << " x " << h;
        EXPECT_EQ(frames[0].pixels, frame) << w << " x " << h;
    }
    EXPECT_THROW(GifWriter(dir / "over.gif", kMaxImageSide + 1, 1), std::invalid_argument);
    EXPECT_THROW(GifWriter(dir / "flat.gif", 5, 0), std::invalid_argument);
}

// Every GIF plays for ever: its NETSCAPE2.0 block carries the loop count 0.
TEST(GifWriterTest, EveryGifLoopsForEver) {
    ScratchDir dir;
    writeScene(dir / "scene.gif", 3);
    const std::vector<std::uint8_t> bytes = fileBytes(dir / "scene.gif");
    const std::string text(bytes.begin(), bytes.end());
    // The name is 11 bytes long, so at + 11 is the first byte after it.
    const std::size_t at = text.find("NETSCAPE2.0");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(bytes.size(), at + 15);
    // Sub-block of 3 bytes: 1 (the loop sub-block), then the count, low byte first.
    EXPECT_EQ(bytes[at + 11], 3);
    EXPECT_EQ(bytes[at + 12], 1);
    EXPECT_EQ(bytes[at + 13], 0);
    EXPECT_EQ(bytes[at + 14], 0);
    EXPECT_EQ(bytes[at + 15], 0) << "end of the extension";
}

TEST(GifClockTest, DelaysAddUpToTheGameClock) {
    GifClock clock;
    std::vector<int> delays;
    int total = 0;
    for (int n = 0; n < 60; ++n) {
        delays.push_back(clock.advance());
        total += delays.back();
    }
    // Three frames take 5 hundredths of a second, so 2, 2, 1 repeats and 60 frames give exactly
    // 100. Rounding up each frame alone would give 120.
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + 6), (std::vector<int>{2, 2, 1, 2, 2, 1}));
    EXPECT_EQ(total, 100);

    GifClock everySecondFrame;
    // Two game frames are 3.33 hundredths: the totals 3.33, 6.67 and 10 round up to 4, 7 and 10.
    EXPECT_EQ(everySecondFrame.advance(2), 4);
    EXPECT_EQ(everySecondFrame.advance(2), 3);
    EXPECT_EQ(everySecondFrame.advance(2), 3);
    EXPECT_THROW(GifClock(0), std::invalid_argument);
    EXPECT_THROW(everySecondFrame.advance(-1), std::invalid_argument);
}

} // namespace
} // namespace ledge::render
