#include "host/InputLatch.h"

namespace ledge::host {

void InputLatch::press(Button button) {
    Key& key = keys_[static_cast<std::size_t>(button)];
    if (key.down) return;
    key.down = true;
    key.pressedSince = true;
}

void InputLatch::release(Button button) {
    Key& key = keys_[static_cast<std::size_t>(button)];
    if (!key.down) return;
    key.down = false;
    key.releasedSince = true;
}

void InputLatch::releaseAll() {
    for (const Button button : kAllButtons)
        release(button);
}

FrameInput InputLatch::consume() {
    FrameInput input;
    for (const Button button : kAllButtons)
        input.set(button, consumeKey(keys_[static_cast<std::size_t>(button)]));
    return input;
}

bool InputLatch::consumeKey(Key& key) {
    bool held = false;
    if (key.reported) {
        // Still held only if it stayed down the whole time. Otherwise the game sees the release
        // first; a press that came after it is still in pressedSince and shows next frame.
        held = key.downAtConsume && key.down && !key.releasedSince;
        key.releasedSince = false;
    } else {
        held = key.down || key.pressedSince;
        key.pressedSince = false;
        key.releasedSince = false;
    }
    key.reported = held;
    key.downAtConsume = key.down;
    return held;
}

} // namespace ledge::host
