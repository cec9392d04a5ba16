/*
 * Draws text over a frame: an error message in a band across the top, or a word in a box at the
 * centre. Both measure the text in the debug font, fill a shade sized from that, and draw the text
 * last so the shade does not cover it. Only the message is wrapped.
 */
#include "MessageOverlay.h"

#include "render/Drawing.h"
#include "render/Font.h"

#include <algorithm>
#include <string>

namespace ledge::play {
namespace {

constexpr render::Color kShade{0, 0, 0, 200};
constexpr render::Color kErrorText{255, 120, 110, 255};
constexpr render::Color kBannerText{255, 255, 255, 255};
constexpr int kMargin = 4;
constexpr int kMaxLines = 18;

// Breaks the text into lines of at most `width` characters, at spaces where possible.
std::string wrap(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t column = 0;
    int lines = 1;
    for (std::size_t i = 0; i < text.size() && lines <= kMaxLines; ++i) {
        const char c = text[i];
        if (c == '\n') {
            out += '\n';
            column = 0;
            ++lines;
            continue;
        }
        if (column == width) {
            // Move the unfinished word to the next line when it fits there.
            const std::size_t space = out.find_last_of(" \n");
            // With width 10, "load failed" is full before its "d": the space at index 4 becomes
            // the line break, "faile" counts as 5 columns, and the "d" follows it. If a line break
            // is found before any space, the word fills the whole line and is cut here.
            if (space != std::string::npos && out[space] == ' ' && out.size() - space - 1 < width) {
                out[space] = '\n';
                column = out.size() - space - 1;
            } else {
                out += '\n';
                column = 0;
            }
            ++lines;
        }
        out += c;
        ++column;
    }
    return out;
}

} // namespace

void drawMessage(render::Framebuffer& frame, std::string_view text) {
    const render::Font& font = render::debugFont();
    // At least 1, because a negative count would turn huge in the cast and nothing would wrap.
    const std::size_t width = static_cast<std::size_t>(std::max(1, (frame.width() - 2 * kMargin) / font.advance()));
    const std::string wrapped = wrap(text, width);
    const render::Rect box = render::measureText(font, wrapped);
    render::fillRect(frame, {0, 0, frame.width(), box.h + 2 * kMargin}, kShade);
    render::drawText(frame, font, kMargin, kMargin, wrapped, kErrorText);
}

void drawBanner(render::Framebuffer& frame, std::string_view word) {
    const render::Font& font = render::debugFont();
    const render::Rect box = render::measureText(font, word);
    const int x = (frame.width() - box.w) / 2;
    const int y = (frame.height() - box.h) / 2;
    render::fillRect(frame, {x - kMargin, y - kMargin, box.w + 2 * kMargin, box.h + 2 * kMargin}, kShade);
    render::drawText(frame, font, x, y, word, kBannerText);
}

} // namespace ledge::play
