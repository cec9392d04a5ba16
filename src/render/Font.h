#pragma once

#include "render/Color.h"
#include "render/Image.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ledge::render {

// A monospaced bitmap font for the printable ASCII characters 32 to 126, for debug text.
//
// Text format (see assets/font/debug-5x7.txt): lines starting with ';' are comments and blank
// lines are skipped; the first line is "cell <width> <height>"; then, for every character, a line
// "glyph <code> [character]" followed by <height> rows of <width> cells, '#' for ink, '.' blank.
class Font {
  public:
    static constexpr int kFirstChar = 32;
    static constexpr int kLastChar = 126;
    static constexpr int kMaxGlyphWidth = 8;
    static constexpr int kMaxGlyphHeight = 16;

    // Reads the text format; throws RenderError naming `name` and the line when it is malformed
    // or a character is missing or defined twice.
    static Font parse(std::string_view text, std::string_view name);

    int glyphWidth() const { return width_; }
    int glyphHeight() const { return height_; }
    // Distance between the left edges of neighbouring characters (one blank column between them).
    int advance() const { return width_ + 1; }
    // Distance between the tops of consecutive lines (one blank row between them).
    int lineHeight() const { return height_ + 1; }

    // Whether the glyph of `c` has ink at (x, y); characters outside 32..126 use '?'.
    bool ink(char c, int x, int y) const;

  private:
    using Glyph = std::array<std::uint8_t, kMaxGlyphHeight>; // one bit per column, bit 0 leftmost

    const Glyph& glyph(char c) const;

    int width_ = 0;
    int height_ = 0;
    std::array<Glyph, kLastChar - kFirstChar + 1> glyphs_{};
};

// The font built into the program (assets/font/debug-5x7.txt), parsed on first use.
const Font& debugFont();

// Draws `text` with the top-left corner of its first character at (x, y), blending `color` over
// the ink pixels; '\n' starts a new line at x. Clipped like every drawing operation.
void drawText(Image& dst, const Font& font, int x, int y, std::string_view text, Color color);

// Width and height in pixels of the box `text` covers when drawn with `font`.
Rect measureText(const Font& font, std::string_view text);

} // namespace ledge::render
