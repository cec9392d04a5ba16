/*
 * Translates keys, pad buttons and analogue deflections into the game's controls without keeping
 * any state. Keys and pad buttons are looked up one at a time, while a touch is first scaled to a
 * stick-like deflection and then goes through the same sector test as a stick.
 */
#include "host/InputMapping.h"

#include <array>
#include <cmath>
#include <utility>

namespace ledge::host {
namespace {

struct KeyBinding {
    std::string_view code;
    Button button;
};

// Several codes share a button, but InputLatch keeps one down state per button. A front end must
// combine them first, or letting go of KeyA would release Left while ArrowLeft is still held.
constexpr std::array<KeyBinding, 21> kKeyBindings{{
    {"ArrowLeft", Button::Left},  {"ArrowRight", Button::Right}, {"ArrowUp", Button::Up},
    {"ArrowDown", Button::Down},  {"KeyA", Button::Left},        {"KeyD", Button::Right},
    {"KeyW", Button::Up},         {"KeyS", Button::Down},        {"Space", Button::Jump},
    {"KeyZ", Button::Jump},       {"KeyJ", Button::Jump},        {"KeyX", Button::Dash},
    {"ShiftLeft", Button::Dash},  {"ShiftRight", Button::Dash},  {"KeyK", Button::Dash},
    {"KeyC", Button::Roar},       {"KeyL", Button::Roar},        {"KeyV", Button::Shoot},
    {"KeyI", Button::Shoot},      {"Numpad0", Button::Jump},     {"KeyR", Button::Restart},
}};

// tan(67.5°): a deflection holds a horizontal direction while |y| stays below this multiple of |x|,
// which splits the circle into eight sectors of 45 degrees centred on the eight directions.
constexpr float kSectorSlope = 2.41421356f;

} // namespace

std::optional<Button> buttonForKey(std::string_view code) {
    for (const KeyBinding& binding : kKeyBindings)
        if (binding.code == code) return binding.button;
    return std::nullopt;
}

std::optional<Button> buttonForPadButton(PadButton button) {
    switch (button) {
    case PadButton::South: return Button::Jump;
    case PadButton::East: return Button::Dash;
    case PadButton::LeftShoulder: return Button::Dash;
    case PadButton::RightShoulder: return Button::Dash;
    case PadButton::West: return Button::Roar;
    case PadButton::North: return Button::Shoot;
    case PadButton::DpadUp: return Button::Up;
    case PadButton::DpadDown: return Button::Down;
    case PadButton::DpadLeft: return Button::Left;
    case PadButton::DpadRight: return Button::Right;
    case PadButton::Back: return Button::Restart;
    case PadButton::Start:
    case PadButton::LeftStick:
    case PadButton::RightStick: return std::nullopt;
    }
    return std::nullopt;
}

Directions directionsOf(float x, float y, float deadZone) {
    Directions d;
    if (!(x * x + y * y > deadZone * deadZone)) return d; // also catches NaN
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    // Both tests pass on a diagonal. For (1, 0.5), 0.5 < 2.41 gives right and 1 < 1.21 gives up;
    // for (1, 0.3), 1 < 0.72 fails, leaving right alone.
    if (ay < ax * kSectorSlope) {
        d.right = x > 0.0f;
        d.left = x < 0.0f;
    }
    if (ax < ay * kSectorSlope) {
        d.up = y > 0.0f;
        d.down = y < 0.0f;
    }
    return d;
}

Directions touchPadDirections(float x, float y, float centreX, float centreY, float radius) {
    // Written as a negation so a NaN radius is turned away along with zero and negative ones,
    // before the division.
    if (!(radius > 0.0f)) return {};
    // Screen y grows downwards, so it is subtracted the other way round: with centre (100, 100)
    // and radius 50, a finger at (100, 60) becomes (0, 0.8), which is up.
    return directionsOf((x - centreX) / radius, (centreY - y) / radius, kTouchPadDeadZone);
}

} // namespace ledge::host
