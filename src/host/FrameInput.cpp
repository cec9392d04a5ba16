/*
 * Gives named access to the controls of one logic frame, so loops over kAllButtons can copy,
 * compare or print them without naming a field. Reads and writes share one button-to-field switch,
 * and presses are worked out from two consecutive held states.
 */
#include "host/FrameInput.h"

namespace ledge::host {
namespace {

// The one place that ties a button to its field; held() and set() both go through it.
template <typename Input> auto& field(Input& input, Button button) {
    // The return type follows the argument: const bool& for a const input, bool& otherwise. A
    // button without its own case would land on the restart field.
    switch (button) {
    case Button::Left:
        return input.left;
    case Button::Right:
        return input.right;
    case Button::Up:
        return input.up;
    case Button::Down:
        return input.down;
    case Button::Jump:
        return input.jump;
    case Button::Dash:
        return input.dash;
    case Button::Shoot:
        return input.shoot;
    case Button::Roar:
        return input.roar;
    case Button::Leap:
        return input.leap;
    case Button::Restart:
        break;
    }
    return input.restart;
}

} // namespace

bool FrameInput::held(Button button) const {
    return field(*this, button);
}

void FrameInput::set(Button button, bool isHeld) {
    field(*this, button) = isHeld;
}

// The script parser lowercases a word before comparing it with these names, so they must stay
// lower case.
std::string_view buttonName(Button button) {
    switch (button) {
    case Button::Left:
        return "left";
    case Button::Right:
        return "right";
    case Button::Up:
        return "up";
    case Button::Down:
        return "down";
    case Button::Jump:
        return "jump";
    case Button::Dash:
        return "dash";
    case Button::Shoot:
        return "shoot";
    case Button::Roar:
        return "roar";
    case Button::Leap:
        return "leap";
    case Button::Restart:
        break;
    }
    return "restart";
}

int horizontalAxis(const FrameInput& input) {
    return (input.right ? 1 : 0) - (input.left ? 1 : 0);
}

int verticalAxis(const FrameInput& input) {
    return (input.up ? 1 : 0) - (input.down ? 1 : 0);
}

FrameInput pressedSince(const FrameInput& previous, const FrameInput& current) {
    FrameInput pressed;
    // A button held in both frames yields nothing; a second press shows only after a frame with
    // the button up.
    for (const Button button : kAllButtons)
        pressed.set(button, current.held(button) && !previous.held(button));
    return pressed;
}

} // namespace ledge::host
