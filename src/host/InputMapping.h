#pragma once
// How every front end turns keys, gamepad controls and touches into buttons, so a control means the
// same thing on the desktop and in the browser. The front ends only translate their native codes
// into the names and numbers used here.
//
//   move        arrows, WASD, d-pad, left stick, touch pad (eight directions)
//   jump        Space, Z, J          pad south (A)
//   dash        X, Shift, K          pad east (B), either shoulder
//   roar (melee) C, L                pad west (X)
//   shoot (bow) V, I                 pad north (Y)
#include "host/FrameInput.h"

#include <optional>
#include <string_view>

namespace ledge::host {

// The button a key stands for, or nothing. Keys are named by their place on the keyboard as the
// browser's KeyboardEvent.code names them ("ArrowLeft", "KeyA", "Space", "ShiftLeft"), so a key
// keeps its meaning whatever the keyboard layout.
std::optional<Button> buttonForKey(std::string_view code);

// Gamepad buttons of the standard layout, on which SDL's game controller and the browser's
// standard gamepad agree (south is A on an Xbox pad, cross on a PlayStation pad).
enum class PadButton {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    LeftStick,
    RightStick,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

// The button a gamepad button stands for, or nothing (Start and Back are the front end's).
std::optional<Button> buttonForPadButton(PadButton button);

// The directions a stick or a finger on the touch pad holds: one of eight, or none.
struct Directions {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;

    bool operator==(const Directions&) const = default;
};

// Deflection below which a gamepad stick holds nothing (sticks rest slightly off centre).
inline constexpr float kStickDeadZone = 0.35f;
// Fraction of the touch pad's radius around its centre that holds nothing.
inline constexpr float kTouchPadDeadZone = 0.25f;

// The nearest of the eight directions to a deflection (x to the right, y up, about -1..1), each
// covering 45 degrees; none when the deflection is shorter than `deadZone`.
Directions directionsOf(float x, float y, float deadZone);

// A finger at (x, y) on a touch pad centred at (centreX, centreY) with radius `radius`, in screen
// coordinates (y down). Fingers outside the pad still steer: the pad captures a finger that
// started on it until it lifts.
Directions touchPadDirections(float x, float y, float centreX, float centreY, float radius);

} // namespace ledge::host
