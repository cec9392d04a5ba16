#pragma once

#include <array>
#include <string_view>

namespace ledge::host {

// One of the controls a player holds; each maps to one field of FrameInput.
enum class Button { Left, Right, Up, Down, Jump, Dash, Shoot, Roar, Leap, Restart };

// Every button, in the order scripts write them.
inline constexpr std::array<Button, 10> kAllButtons{Button::Left,  Button::Right, Button::Up,    Button::Down,
                                                    Button::Jump,  Button::Dash,  Button::Shoot, Button::Roar,
                                                    Button::Leap,  Button::Restart};

// What is held during one logic frame. Presses are not stored: they follow from two consecutive
// frames (see pressedSince), so a script or a recording of held states is all a replay needs.
struct FrameInput {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool jump = false;  // the button "Jump"
    bool dash = false;  // the button "Dash"
    bool shoot = false; // the bow
    bool roar = false;  // the melee attack
    bool leap = false;  // the game counts it like holding "Jump"
    bool restart = false; // pressed: the player dies and glides back to the last checkpoint

    bool operator==(const FrameInput&) const = default;

    bool held(Button button) const;
    void set(Button button, bool isHeld);
};

// The word for a button in input scripts ("left", "jump", ...).
std::string_view buttonName(Button button);

// HorizontalInput: -1 for left, +1 for right, 0 for neither or both.
int horizontalAxis(const FrameInput& input);

// VerticalInput: +1 for up, -1 for down, 0 for neither or both.
int verticalAxis(const FrameInput& input);

// The buttons pressed this frame: held now and not held in the previous frame.
FrameInput pressedSince(const FrameInput& previous, const FrameInput& current);

} // namespace ledge::host
