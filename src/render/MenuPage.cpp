// Layout, top to bottom: the message band, the title (the debug font enlarged 4 times), the
// heading, the notes, the choices (rows of a fixed height in a centred column; when they do not
// all fit, a window of them that keeps the selected one in view), the hint on the last line.
#include "render/MenuPage.h"

#include "render/Drawing.h"
#include "render/Font.h"

#include <algorithm>

namespace ledge::render {
namespace {

// Factor by which drawBigText enlarges the debug font. layout reserves the title's height with it
// and drawMenu centres the title with it, so both must use the same value.
constexpr int kTitleScale = 4;
constexpr int kRowHeight = 12;
constexpr int kColumnWidth = 296;
// Characters in one line of the message, used by wrapped as the break column.
constexpr int kMessageColumns = 52;
constexpr Color kDim{0, 0, 0, 150};
constexpr Color kRow{20, 24, 40, 190};
constexpr Color kSelectedRow{70, 110, 190, 230};
constexpr Color kText{236, 236, 240, 255};
constexpr Color kDisabledText{120, 120, 132, 255};
constexpr Color kTitleText{255, 214, 92, 255};
constexpr Color kTitleShadow{90, 40, 20, 255};
constexpr Color kHintText{170, 176, 196, 255};
constexpr Color kMessageText{255, 130, 115, 255};
constexpr Color kMessageBand{0, 0, 0, 210};

struct Layout {
    int messageLines = 0;
    int titleY = 0;
    int headingY = 0;
    int notesY = 0;
    int choicesY = 0;
    int first = 0;   // first choice shown
    int visible = 0; // choices shown
};

// Breaks the message greedily into at most three lines; whatever is left after the third is
// dropped. A line ends at the last space that fits, and a word longer than kMessageColumns is cut
// in the middle.
std::vector<std::string> wrapped(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < 3) {
        std::size_t end = std::min(text.size(), start + kMessageColumns);
        if (end < text.size()) {
            // The search includes position `end` itself, so 52 characters followed by a space stay
            // together. A space at or before `start` must not be taken: one from an earlier line
            // would move `end` behind `start`.
            const std::size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > start) end = space;
        }
        lines.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    return lines;
}

// Walks y down the page from 6, and an absent part takes no room, so those below it move up.
// drawMenu and menuChoiceRect both work from this result, which keeps the drawn rows and the
// tapped rows the same.
Layout layout(const MenuPage& page) {
    const Font& font = debugFont();
    Layout l;
    int y = 6;
    if (!page.message.empty()) {
        l.messageLines = static_cast<int>(wrapped(page.message).size());
        y += l.messageLines * font.lineHeight() + 4;
    }
    l.titleY = y;
    if (!page.title.empty()) y += font.glyphHeight() * kTitleScale + 8;
    l.headingY = y;
    if (!page.heading.empty()) y += font.lineHeight() + 4;
    l.notesY = y;
    y += static_cast<int>(page.notes.size()) * font.lineHeight();
    if (!page.notes.empty()) y += 4;
    l.choicesY = y;
    const int bottom = kViewHeight - font.lineHeight() - 6;
    const int count = static_cast<int>(page.choices.size());
    // With 100 pixels left, 100 / 12 gives 8 rows. At least one row is kept even when there is no
    // room, and the upper limit of at least 1 keeps the clamp valid for an empty list; the next
    // line then brings that case down to 0.
    l.visible = std::clamp((bottom - y) / kRowHeight, 1, std::max(count, 1));
    l.visible = std::min(l.visible, count);
    // The selected row sits near the middle of the window until an end is reached. With 20 choices
    // and 8 rows, selecting 10 gives first = 6, while selecting 19 gives 15, held to 12. Without a
    // selection the window stays at the top.
    if (count > l.visible && page.selected >= 0)
        l.first = std::clamp(page.selected - l.visible / 2, 0, count - l.visible);
    return l;
}

void drawCentred(Image& frame, const std::string& text, int y, Color color) {
    const Font& font = debugFont();
    const Rect box = measureText(font, text);
    drawText(frame, font, (kViewWidth - box.w) / 2, y, text, color);
}

// The debug font drawn `scale` times larger, one square per ink pixel.
void drawBigText(Image& frame, const std::string& text, int x, int y, int scale, Color color) {
    const Font& font = debugFont();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * font.advance() * scale;
        for (int gy = 0; gy < font.glyphHeight(); ++gy)
            for (int gx = 0; gx < font.glyphWidth(); ++gx)
                if (font.ink(text[i], gx, gy)) fillRect(frame, {left + gx * scale, y + gy * scale, scale, scale}, color);
    }
}

} // namespace

Rect menuChoiceRect(const MenuPage& page, int index) {
    const Layout l = layout(page);
    if (index < l.first || index >= l.first + l.visible) return {};
    // The row is one pixel lower than its pitch, which leaves a gap that belongs to no choice.
    return {(kViewWidth - kColumnWidth) / 2, l.choicesY + (index - l.first) * kRowHeight, kColumnWidth, kRowHeight - 1};
}

// Asks menuChoiceRect for each choice in turn; the ones out of view return an empty rectangle and
// are passed over. A disabled choice is returned like an enabled one, so the caller has to look at
// `enabled`.
int menuChoiceAt(const MenuPage& page, int x, int y) {
    for (int i = 0; i < static_cast<int>(page.choices.size()); ++i) {
        const Rect r = menuChoiceRect(page, i);
        if (r.w > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return i;
    }
    return -1;
}

void drawMenu(Framebuffer& frame, const MenuPage& page) {
    const Font& font = debugFont();
    const Layout l = layout(page);
    fillRect(frame, frame.bounds(), kDim);

    if (!page.message.empty()) {
        // The text starts 3 pixels down, so the band leaves 3 pixels above and below it. layout
        // adds 4 more before the title.
        fillRect(frame, {0, 0, frame.width(), 6 + l.messageLines * font.lineHeight()}, kMessageBand);
        int y = 3;
        for (const std::string& line : wrapped(page.message)) {
            drawText(frame, font, 4, y, line, kMessageText);
            y += font.lineHeight();
        }
    }
    if (!page.title.empty()) {
        // Width of the enlarged title, less one enlarged pixel at the end: 5 letters with an
        // advance of 6 give 5 * 6 * 4 - 4 = 116.
        const int width = static_cast<int>(page.title.size()) * font.advance() * kTitleScale - kTitleScale;
        const int x = (kViewWidth - width) / 2;
        // The shadow goes first, two pixels right and down, so that the letters cover it.
        drawBigText(frame, page.title, x + 2, l.titleY + 2, kTitleScale, kTitleShadow);
        drawBigText(frame, page.title, x, l.titleY, kTitleScale, kTitleText);
    }
    if (!page.heading.empty()) drawCentred(frame, page.heading, l.headingY, kTitleText);
    for (std::size_t i = 0; i < page.notes.size(); ++i)
        drawCentred(frame, page.notes[i], l.notesY + static_cast<int>(i) * font.lineHeight(), kText);

    for (int i = l.first; i < l.first + l.visible; ++i) {
        const MenuChoice& choice = page.choices[static_cast<std::size_t>(i)];
        const Rect r = menuChoiceRect(page, i);
        fillRect(frame, r, i == page.selected ? kSelectedRow : kRow);
        const Color color = choice.enabled ? kText : kDisabledText;
        const int textY = r.y + (r.h - font.glyphHeight()) / 2;
        drawText(frame, font, r.x + 6, textY, choice.label, color);
        if (!choice.detail.empty()) {
            const Rect d = measureText(font, choice.detail);
            drawText(frame, font, r.x + r.w - 6 - d.w, textY, choice.detail, color);
        }
    }
    // Arrows say that more choices lie above or below the window.
    const int count = static_cast<int>(page.choices.size());
    if (l.first > 0) drawCentred(frame, "^", l.choicesY - font.lineHeight(), kHintText);
    if (l.first + l.visible < count) drawCentred(frame, "v", l.choicesY + l.visible * kRowHeight, kHintText);

    if (!page.hint.empty()) drawCentred(frame, page.hint, kViewHeight - font.lineHeight() - 2, kHintText);
}

} // namespace ledge::render
