#pragma once
// What the C++ side asks of the page: show a frame, show or clear a message, run a credit link's
// script. Implemented in JavaScript (EM_JS) in WebPage.cpp.
#include "platform/Scene.h"
#include "presentation/HostPage.h"
#include "render/Image.h"

#include <string_view>

namespace ledge::web {

// Copies the framebuffer into the page's 320 × 180 canvas.
void presentFrame(const render::Framebuffer& frame);
// Shows `text` over the game (a load error); an empty text hides it.
void showMessage(std::string_view text);

// The credit links' scripts run in the page.
class WebHostPage : public HostPage {
  public:
    void evalScript(std::string_view script) override;
};

} // namespace ledge::web
