#pragma once

#include "host/FrameInput.h"

#include <array>

namespace ledge::host {

// Collects button events from a live front end between two logic frames and turns them into the
// FrameInput of the next frame, so that no press is lost however short it was:
// - a button pressed and released between two frames is held for exactly one frame;
// - a button released and pressed again between two frames (while it was held) is released for
//   one frame and held again in the next, so the game sees the second press;
// - several presses between two frames count as one.
// Repeated press() calls without a release (key repeat) change nothing. One latch serves one
// player; a front end with two sources for one button (keys and touch) combines them first.
class InputLatch {
  public:
    void press(Button button);
    void release(Button button);
    // Releases every button, for example when the window loses focus.
    void releaseAll();

    // The input for the logic frame about to run; call once per frame.
    FrameInput consume();

  private:
    struct Key {
        bool down = false;          // physically held now
        bool downAtConsume = false; // physically held at the last consume()
        bool pressedSince = false;  // went down since the last consume()
        bool releasedSince = false; // went up since the last consume()
        bool reported = false;      // held in the last FrameInput handed out
    };

    static bool consumeKey(Key& key);

    std::array<Key, kAllButtons.size()> keys_{};
};

} // namespace ledge::host
