#pragma once
// Named input buttons as the host feeds them: held, and pressed in this frame.
#include <string>
#include <string_view>
#include <vector>

namespace ledge {

class Input {
public:
    // Sets a button's state for the coming frame; `pressed` means it went down since the last frame.
    void setButton(std::string_view name, bool held, bool pressed);
    // Clears every "pressed" flag (the host calls this after each frame it fed).
    void clearPresses();
    void releaseAll();

    bool held(std::string_view name) const;
    bool pressed(std::string_view name) const;

private:
    struct Button {
        std::string name;
        bool held = false;
        bool pressed = false;
    };
    const Button* find(std::string_view name) const;
    std::vector<Button> buttons_;
};

} // namespace ledge
