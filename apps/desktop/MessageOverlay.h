#pragma once
// Text drawn over the game in the debug font: load errors and the pause notice.
#include "render/Image.h"

#include <string_view>

namespace ledge::play {

// Draws `text` wrapped to the view's width on a dark band along the top of the frame.
void drawMessage(render::Framebuffer& frame, std::string_view text);

// Draws a short word in the middle of the frame on a dark box ("PAUSED").
void drawBanner(render::Framebuffer& frame, std::string_view word);

} // namespace ledge::play
