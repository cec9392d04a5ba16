/*
 * Writes a small picture with writePng, reads it back from the file and from memory, and checks
 * that pixels and bytes survive unchanged. The failure tests turn a thrown RenderError into text
 * through errorOf and compare its wording, then look at the folder to see that a failed write left
 * nothing.
 */
#include "render/Png.h"

#include "ScratchDir.h"
#include "render/RenderError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace ledge::render {
namespace {

// All 35 pixels differ and the sides are unequal, so swapped axes or channels show. The largest
// products are 240, 240 and 24 and the smallest alpha is 75, so the casts to a byte lose nothing.
Image testPicture() {
    Image image(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            image.at(x, y) = Color{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                                   static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(255 - x * 30)};
        }
    }
    return image;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Catches RenderError alone; another exception type passes through and fails the test. The text
// "no error" stands for an action that returned normally.
std::string errorOf(auto&& action) {
    try {
        action();
    } catch (const RenderError& e) {
        return e.what();
    }
    return "no error";
}

TEST(PngTest, RoundTripKeepsEveryPixelAndTheBytesAreReproducible) {
    ScratchDir dir;
    const Image picture = testPicture();
    writePng(picture, dir / "a.png");
    writePng(picture, dir / "b.png");
    EXPECT_EQ(loadPng(dir / "a.png"), picture);
    EXPECT_EQ(fileBytes(dir / "a.png"), fileBytes(dir / "b.png"));
    const std::vector<std::uint8_t> bytes = fileBytes(dir / "a.png");
    EXPECT_EQ(loadPngFromMemory(bytes, "memory"), picture);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(PngTest, OverwritesAnExistingFile) {
    ScratchDir dir;
    writePng(Image(2, 2, kWhite), dir / "a.png");
    writePng(testPicture(), dir / "a.png");
    EXPECT_EQ(loadPng(dir / "a.png"), testPicture());
}

TEST(PngTest, BadInputNamesTheFile) {
    ScratchDir dir;
    writePng(testPicture(), dir / "good.png");
    std::vector<std::uint8_t> truncated = fileBytes(dir / "good.png");
    // Half the file still begins with the PNG signature, so the loader gets past the "not a PNG
    // file" check and fails on the data instead.
    truncated.resize(truncated.size() / 2);
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'};

    EXPECT_EQ(errorOf([&] { loadPngFromMemory({}, "empty.png"); }), "empty.png: not a PNG file");
    EXPECT_EQ(errorOf([&] { loadPngFromMemory(text, "text.png"); }), "text.png: not a PNG file");
    EXPECT_NE(errorOf([&] { loadPngFromMemory(truncated, "half.png"); }).find("half.png: corrupt PNG"),
              std::string::npos);
    const std::string missing = (dir / "missing.png").string();
    EXPECT_EQ(errorOf([&] { loadPng(dir / "missing.png"); }), missing + ": not a readable file");
}

TEST(PngTest, UnwritablePathIsAnErrorAndLeavesNothingBehind) {
    ScratchDir dir;
    const std::string error = errorOf([&] { writePng(testPicture(), dir / "no-such-folder" / "a.png"); });
    EXPECT_EQ(error.rfind((dir / "no-such-folder" / "a.png").string() + ": cannot write", 0), 0u) << error;
    // A folder holding the target name makes the write fail at a path whose parent exists. The
    // test made it itself, so it is the one entry expected at the end.
    std::filesystem::create_directory(dir / "folder.png");
    EXPECT_NE(errorOf([&] { writePng(testPicture(), dir / "folder.png"); }), "no error");
    EXPECT_EQ(errorOf([&] { writePng(Image(), dir / "empty.png"); }),
              (dir / "empty.png").string() + ": cannot write an empty image as PNG");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"folder.png"}));
}

} // namespace
} // namespace ledge::render
