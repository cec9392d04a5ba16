/*
 * Forwards a component's scene access, logging and named operations; whatever reaches the scene
 * goes through owner_, which must be set first.
 */
#include "platform/Component.h"

#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge {

Scene& Component::scene() const { return owner_->scene(); }

bool Component::call(std::string_view operation, const EventArg& arg) {
    return callDescribed(*this, operation, arg);
}

void Component::log(std::string_view line) const { owner_->scene().writeLog(line); }

void Component::logOnce(unsigned which, std::string_view line) {
    // Masking keeps the shift below 32, so 33 shares bit 1.
    std::uint32_t bit = 1u << (which & 31u);
    if (loggedOnce_ & bit) return;
    loggedOnce_ |= bit;
    log(line);
}

} // namespace ledge
