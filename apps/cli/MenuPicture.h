#pragma once
// `ledge run --menu SCREEN`: one of the front ends' menu screens drawn over the frame of the PNG,
// as the window and the page show it, so the menus' layout can be looked at and tested headless.
#include "render/Image.h"

#include <string>
#include <vector>

namespace ledge::cli {

// The screens --menu accepts: title, levels, paused, end.
const std::vector<std::string>& menuScreenNames();

struct MenuPictureOptions {
    std::string screen;   // one of menuScreenNames()
    std::string progress; // a save file the level list and the settings show; empty: a fresh start
    std::int64_t frames = 0; // the run's frames and deaths: the end screen's totals
    int deaths = 0;
};

// Draws the screen over `frame`; a save that is refused shows its message as the game does.
void drawMenuPicture(render::Framebuffer& frame, const MenuPictureOptions& options);

} // namespace ledge::cli
