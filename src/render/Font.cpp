/*
 * Parses a bitmap font from text, draws strings with it and measures them. Font::parse pulls data
 * lines from a LineReader and packs each glyph row into one byte, which ink() later tests bit by
 * bit. drawText moves a pen over the string and hands every character except '\n' to drawGlyph,
 * which blends the ink pixels into the image. measureText repeats the pen's arithmetic without
 * drawing, so the two must change together.
 */
#include "render/Font.h"

#include "render/Blend.h"
#include "render/LineReader.h"
#include "render/RenderError.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ledge::render {

// Generated at build time from assets/font/debug-5x7.txt, so programs need no asset folder.
extern const unsigned char kDebugFontText[];
extern const std::size_t kDebugFontTextSize;

namespace {


// The returned views point into `line`, so the text behind it must outlive them. After the last
// word `end` is npos; substr clamps the length and the next search from npos ends the loop.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", pos);
        out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// A whole word as a decimal number; false for anything else ("12x", "", "+3").
bool parseInt(std::string_view word, int& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A number too large for int is reported through `error`. A minus sign is accepted, so callers
    // must check the range themselves.
    return error == std::errc{} && end == word.data() + word.size();
}

[[noreturn]] void fail(std::string_view name, int line, const std::string& message) {
    throw RenderError(std::string(name) + ":" + std::to_string(line) + ": " + message);
}

} // namespace

Font Font::parse(std::string_view text, std::string_view name) {
    Font font;
    LineReader reader(text);

    const std::optional<Line> cell = reader.next();
    if (!cell) fail(name, reader.lineNumber(), "expected 'cell <width> <height>', found the end of the file");
    const std::vector<std::string_view> cellWords = words(cell->text);
    int width = 0;
    int height = 0;
    // The word count is tested first, because the later operands index into the vector.
    if (cellWords.size() != 3 || cellWords[0] != "cell" || !parseInt(cellWords[1], width) ||
        !parseInt(cellWords[2], height)) {
        fail(name, cell->number, "expected 'cell <width> <height>'");
    }
    // The limits come from the storage: a row is a single byte, hence 8 columns, and a Glyph holds
    // 16 rows.
    if (width < 1 || width > kMaxGlyphWidth || height < 1 || height > kMaxGlyphHeight) {
        fail(name, cell->number,
             "glyph size must be 1.." + std::to_string(kMaxGlyphWidth) + " x 1.." +
                 std::to_string(kMaxGlyphHeight));
    }
    font.width_ = width;
    font.height_ = height;

    std::array<bool, kLastChar - kFirstChar + 1> seen{};
    while (const std::optional<Line> header = reader.next()) {
        const std::vector<std::string_view> headerWords = words(header->text);
        int code = 0;
        if (headerWords.size() < 2 || headerWords.size() > 3 || headerWords[0] != "glyph" ||
            !parseInt(headerWords[1], code)) {
            fail(name, header->number, "expected 'glyph <code> [character]'");
        }
        // This has to come before the cast to char and the index below, which both rely on a code
        // in 32..126.
        if (code < kFirstChar || code > kLastChar) {
            fail(name, header->number, "glyph code " + std::to_string(code) + " is outside 32..126");
        }
        // The character is an optional cross-check. A space can never be a word, so the header for
        // code 32 has to leave it out.
        if (headerWords.size() == 3 && headerWords[2] != std::string(1, static_cast<char>(code))) {
            fail(name, header->number,
                 "character '" + std::string(headerWords[2]) + "' does not match code " +
                     std::to_string(code));
        }
        const int index = code - kFirstChar;
        if (seen[index]) fail(name, header->number, "glyph " + std::to_string(code) + " is defined twice");
        seen[index] = true;

        for (int y = 0; y < font.height_; ++y) {
            // Rows come from the same reader as headers, so comments and blank lines may stand
            // between them. If a glyph is a row short, the next header is taken as its row and
            // rejected by the check below.
            const std::optional<Line> row = reader.next();
            if (!row) fail(name, reader.lineNumber(), "glyph " + std::to_string(code) + " ends early");
            if (static_cast<int>(row->text.size()) != font.width_ ||
                row->text.find_first_not_of("#.") != std::string_view::npos) {
                fail(name, row->number,
                     "expected a row of " + std::to_string(font.width_) + " cells of '#' or '.'");
            }
            for (int x = 0; x < font.width_; ++x) {
                // Column x becomes bit x, so the row "#.#" is stored as 1 + 4 = 5.
                if (row->text[x] == '#') font.glyphs_[index][y] |= static_cast<std::uint8_t>(1u << x);
            }
        }
    }

    // Only the first gap is reported, and without a line number since it belongs to no line. Index
    // 33, for example, is code 65.
    const auto missing = std::find(seen.begin(), seen.end(), false);
    if (missing != seen.end()) {
        const int code = kFirstChar + static_cast<int>(missing - seen.begin());
        throw RenderError(std::string(name) + ": no glyph for code " + std::to_string(code));
    }
    return font;
}

const Font::Glyph& Font::glyph(char c) const {
    // Going through unsigned char keeps bytes above 127 from becoming negative where char is
    // signed.
    const int code = static_cast<unsigned char>(c);
    const bool printable = code >= kFirstChar && code <= kLastChar;
    return glyphs_[(printable ? code : '?') - kFirstChar];
}

bool Font::ink(char c, int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (glyph(c)[y] >> x) & 1u;
}

const Font& debugFont() {
    // The static is initialised once, even with several threads calling, and lives until the
    // program exits, so the reference stays valid. If parsing throws, the next call tries again.
    static const Font font =
        Font::parse(std::string_view(reinterpret_cast<const char*>(kDebugFontText), kDebugFontTextSize),
                    "assets/font/debug-5x7.txt");
    return font;
}

namespace {

void drawGlyph(Image& dst, const Font& font, char c, std::int64_t left, std::int64_t top, Color color) {
    // Skips glyphs that are wholly outside. With a width of 5, left = -5 is skipped while left =
    // -4 still shows one column, so partly visible glyphs need the test per pixel below.
    if (left >= dst.width() || top >= dst.height() || left + font.glyphWidth() <= 0 ||
        top + font.glyphHeight() <= 0) {
        return;
    }
    for (int y = 0; y < font.glyphHeight(); ++y) {
        for (int x = 0; x < font.glyphWidth(); ++x) {
            const std::int64_t px = left + x;
            const std::int64_t py = top + y;
            if (!font.ink(c, x, y) || px < 0 || py < 0 || px >= dst.width() || py >= dst.height()) continue;
            Color& d = dst.at(static_cast<int>(px), static_cast<int>(py));
            d = blendOver(d, color);
        }
    }
}

} // namespace

void drawText(Image& dst, const Font& font, int x, int y, std::string_view text, Color color) {
    // The pen is 64-bit so that long text starting near the largest int cannot overflow while
    // advancing.
    std::int64_t penX = x;
    std::int64_t penY = y;
    for (const char c : text) {
        if (c == '\n') {
            penX = x;
            penY += font.lineHeight();
            continue;
        }
        drawGlyph(dst, font, c, penX, penY, color);
        penX += font.advance();
    }
}

Rect measureText(const Font& font, std::string_view text) {
    if (text.empty()) return Rect{};
    std::int64_t longest = 0;
    std::int64_t current = 0;
    std::int64_t lines = 1;
    for (const char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    // Clamped so that absurdly long text cannot overflow the rectangle's ints.
    auto clamped = [](std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, INT_MAX)); };
    // The last character has no gap after it, hence the - 1. With 5 x 7 glyphs "ab\nc" measures 2
    // * 6 - 1 = 11 by 2 * 8 - 1 = 15. Text made only of newlines has width 0 but still has height.
    const std::int64_t width = longest == 0 ? 0 : longest * font.advance() - 1;
    return Rect{0, 0, clamped(width), clamped(lines * font.lineHeight() - 1)};
}

} // namespace ledge::render
