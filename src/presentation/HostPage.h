#pragma once
// The page hosting the game in a browser: a service the host provides (the web page runs the
// script, the desktop window logs it). Without one, scripts are ignored.
#include <string_view>

#include "platform/Scene.h"

namespace ledge {

class HostPage {
public:
    virtual ~HostPage() = default;
    virtual void evalScript(std::string_view /*script*/) {}
};

// The scene's page; a page that ignores scripts when the host gave none.
inline HostPage& hostPage(const Scene& scene) {
    static HostPage none; // stateless
    HostPage* page = scene.service<HostPage>();
    return page ? *page : none;
}
inline void setHostPage(Scene& scene, HostPage* page) { scene.setService<HostPage>(page); }

} // namespace ledge
