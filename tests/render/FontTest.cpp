/*
 * Covers the built-in font, the layout of text drawn with it, and the parser for the font text
 * format. Layout is checked against pictures stamped from the glyph bits themselves, so drawText
 * is not compared with its own output. The parser tests start from one generated valid font,
 * damage it in a single place and compare the whole error message, including the line it names.
 */
#include "render/Font.h"

#include "render/RenderError.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace ledge::render {
namespace {

constexpr Color kInk{255, 255, 0, 255};
constexpr Color kPaper{0, 0, 64, 255};

// The bits run row by row, so for one font the vectors have equal length and two of them are equal
// exactly when the glyphs look the same.
std::vector<bool> glyphBits(const Font& font, char c) {
    std::vector<bool> bits;
    for (int y = 0; y < font.glyphHeight(); ++y) {
        for (int x = 0; x < font.glyphWidth(); ++x)
            bits.push_back(font.ink(c, x, y));
    }
    return bits;
}

TEST(FontTest, BuiltInFontHasADistinctGlyphForEveryPrintableCharacter) {
    const Font& font = debugFont();
    EXPECT_EQ(font.glyphWidth(), 5);
    EXPECT_EQ(font.glyphHeight(), 7);
    std::set<std::vector<bool>> seen;
    for (int code = Font::kFirstChar; code <= Font::kLastChar; ++code) {
        const char c = static_cast<char>(code);
        Image image(font.glyphWidth(), font.glyphHeight(), kPaper);
        drawText(image, font, 0, 0, std::string(1, c), kInk);
        int inked = 0;
        for (const Color p : image.pixels())
            inked += p == kInk ? 1 : 0;
        // Space is the one glyph that may be blank; any other without ink would be invisible in
        // text.
        if (c == ' ') {
            EXPECT_EQ(inked, 0);
        } else {
            EXPECT_GT(inked, 0) << "character " << c;
        }
        // insert reports false when an earlier character already had the same bits.
        EXPECT_TRUE(seen.insert(glyphBits(font, c)).second) << "character " << c << " looks like another";
    }
}

// Paints one glyph's ink pixels straight from the font, as the expected picture.
void stamp(Image& image, const Font& font, char c, int left, int top) {
    for (int y = 0; y < font.glyphHeight(); ++y) {
        for (int x = 0; x < font.glyphWidth(); ++x) {
            // setPixel ignores positions outside the image, so a partly visible glyph is clipped
            // here without extra checks.
            if (font.ink(c, x, y)) image.setPixel(left + x, top + y, kInk);
        }
    }
}

TEST(FontTest, TextAdvancesClipsAndReplacesUnknownCharacters) {
    const Font& font = debugFont();
    Image image(20, 20, kPaper);
    // Starting at -3 cuts three columns off A. The newline must return to -3, not to 0, and \x7f
    // is code 127, one past the last glyph, so a question mark takes its place.
    drawText(image, font, -3, 2, "AB\nC\x7f", kInk);
    Image expected(20, 20, kPaper);
    stamp(expected, font, 'A', -3, 2);
    stamp(expected, font, 'B', -3 + font.advance(), 2);
    stamp(expected, font, 'C', -3, 2 + font.lineHeight());
    stamp(expected, font, '?', -3 + font.advance(), 2 + font.lineHeight());
    EXPECT_EQ(image, expected);

    Image far(4, 4, kPaper);
    // The second character would start beyond INT_MAX, so advancing in int would overflow.
    drawText(far, font, INT_MAX - 2, INT_MIN, "far away\nand more", kInk);
    EXPECT_EQ(far, Image(4, 4, kPaper));
}

TEST(FontTest, MeasuresTheBoxOfTheText) {
    const Font& font = debugFont();
    EXPECT_EQ(measureText(font, ""), Rect{});
    EXPECT_EQ(measureText(font, "A"), (Rect{0, 0, 5, 7}));
    // The longest line sets the width. Six characters at a step of 6 make 36, less the gap after
    // the last one, giving 35; two lines at a step of 8 give 15 in the same way.
    EXPECT_EQ(measureText(font, "Dash\nNormal"), (Rect{0, 0, 6 * 6 - 1, 2 * 8 - 1}));
}

// A valid font of 1 × 1 glyphs; each test breaks one thing.
std::string tinyFont() {
    std::string text = "; tiny\ncell 1 1\n";
    for (int code = Font::kFirstChar; code <= Font::kLastChar; ++code)
        text += "glyph " + std::to_string(code) + "\n#\n";
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. If the text is not found, replace throws
    // std::out_of_range, so a mistyped pattern cannot pass as an unchanged font.
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string parseError(const std::string& text) {
    // Only RenderError is turned into text; another exception type escapes and fails the test.
    try {
        Font::parse(text, "tiny.txt");
    } catch (const RenderError& e) {
        return e.what();
    }
    return "no error";
}

TEST(FontTest, ParseErrorsNameTheFileAndLine) {
    EXPECT_NO_THROW(Font::parse(tinyFont(), "tiny.txt"));
    // The character after the code is optional, and a carriage return before the newline is
    // accepted.
    EXPECT_NO_THROW(Font::parse(replaced(tinyFont(), "glyph 65\n", "glyph 65 A\r\n"), "tiny.txt"));
    // Cutting the last two characters removes the row of glyph 126, and the error names its header
    // line. A missing glyph has no line of its own, so that message gives only the file.
    const std::pair<std::string, std::string> cases[] = {
        {"", "tiny.txt:1: expected 'cell <width> <height>', found the end of the file"},
        {replaced(tinyFont(), "cell 1 1", "cell 1"), "tiny.txt:2: expected 'cell <width> <height>'"},
        {replaced(tinyFont(), "cell 1 1", "cell 9 1"), "tiny.txt:2: glyph size must be 1..8 x 1..16"},
        {replaced(tinyFont(), "glyph 32", "glyf 32"), "tiny.txt:3: expected 'glyph <code> [character]'"},
        {replaced(tinyFont(), "glyph 32", "glyph 3x"), "tiny.txt:3: expected 'glyph <code> [character]'"},
        {replaced(tinyFont(), "glyph 32", "glyph 127"), "tiny.txt:3: glyph code 127 is outside 32..126"},
        {replaced(tinyFont(), "glyph 65\n", "glyph 65 B\n"),
         "tiny.txt:69: character 'B' does not match code 65"},
        {replaced(tinyFont(), "glyph 33\n", "glyph 32\n"), "tiny.txt:5: glyph 32 is defined twice"},
        {replaced(tinyFont(), "glyph 33\n#", "glyph 33\nx"),
         "tiny.txt:6: expected a row of 1 cells of '#' or '.'"},
        {replaced(tinyFont(), "glyph 33\n#", "glyph 33\n##"),
         "tiny.txt:6: expected a row of 1 cells of '#' or '.'"},
        {tinyFont().substr(0, tinyFont().size() - 2), "tiny.txt:191: glyph 126 ends early"},
        {replaced(tinyFont(), "glyph 40\n#\n", ""), "tiny.txt: no glyph for code 40"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(parseError(text), message);
}

} // namespace
} // namespace ledge::render
