#pragma once
// Menu screens drawn into the game's frame: a title in big pixel letters, a heading, a few lines
// of text, a list of choices with one selected, and a hint at the bottom, over the frame dimmed.
// No game knowledge: the host layer says what the page holds; the same layout answers which
// choice a tap at a point hits, so drawing and touch always agree.
#include "render/Image.h"

#include <string>
#include <vector>

namespace ledge::render {

struct MenuChoice {
    std::string label;  // at the left of the choice's row
    std::string detail; // at its right (a setting's value, a best time)
    bool enabled = true; // drawn dim when not (a locked level)
};

struct MenuPage {
    std::string title;              // big letters at the top; empty for none
    std::string heading;            // a line under the title
    std::vector<std::string> notes; // lines of text under the heading (totals)
    std::vector<MenuChoice> choices;
    int selected = -1;              // index in choices, or -1
    std::string hint;               // at the bottom of the frame
    std::string message;            // a notice along the top (a save that was ignored)
};

// Dims `frame` and draws the page over it.
void drawMenu(Framebuffer& frame, const MenuPage& page);

// The row of choice `index` as drawn (empty when the choice is scrolled out of view).
Rect menuChoiceRect(const MenuPage& page, int index);
// The choice whose row holds (x, y), or -1.
int menuChoiceAt(const MenuPage& page, int x, int y);

} // namespace ledge::render
