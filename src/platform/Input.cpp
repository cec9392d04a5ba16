/*
 * Keeps one list of buttons that setButton fills and the queries search by name; a name that was
 * never set reads as neither held nor pressed.
 */
#include "platform/Input.h"

namespace ledge {

void Input::setButton(std::string_view name, bool held, bool pressed) {
    for (Button& b : buttons_)
        if (b.name == name) {
            b.held = held;
            b.pressed = pressed;
            return;
        }
    // The first use of a name adds its button; later calls overwrite that entry, so names stay
    // unique.
    buttons_.push_back({std::string(name), held, pressed});
}

void Input::clearPresses() {
    for (Button& b : buttons_) b.pressed = false;
}

void Input::releaseAll() {
    for (Button& b : buttons_) b.held = b.pressed = false;
}

const Input::Button* Input::find(std::string_view name) const {
    for (const Button& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

bool Input::held(std::string_view name) const {
    const Button* b = find(name);
    return b && b->held;
}

bool Input::pressed(std::string_view name) const {
    const Button* b = find(name);
    return b && b->pressed;
}

} // namespace ledge
