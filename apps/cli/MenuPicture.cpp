/*
 * Draws a chosen menu screen by leading a host::Menus object to it with key presses and game
 * events, then drawing the page it gives. "title" matches no branch, so the menus are drawn as
 * constructed.
 */
#include "MenuPicture.h"

#include "content/Level.h"
#include "host/Menus.h"
#include "host/ProgressFile.h"

namespace ledge::cli {

const std::vector<std::string>& menuScreenNames() {
    static const std::vector<std::string> names{"title", "levels", "paused", "end"};
    return names;
}

void drawMenuPicture(render::Framebuffer& frame, const MenuPictureOptions& o) {
    // Stays default-constructed when no save is named, which gives the fresh start.
    host::ProgressRead read;
    if (!o.progress.empty()) read = host::ProgressFile(o.progress).load();
    host::Menus menus(content::builtinLevels(), read.progress, true);
    if (o.screen == "levels") {
        menus.press(host::MenuKey::Confirm);
    } else if (o.screen == "paused") {
        menus.playing(0, false);
        menus.press(host::MenuKey::Pause);
    } else if (o.screen == "end") {
        menus.playing(std::nullopt, false);
        menus.levelFinished(o.frames, o.deaths, true);
    }
    menus.setMessage(read.problem);
    render::drawMenu(frame, menus.page());
}

} // namespace ledge::cli
