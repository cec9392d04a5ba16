#pragma once

#include "host/FrameInput.h"
#include "host/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ledge::host {

// Reads a script frame by frame. Frames count from 0; frames before 0 or past the end hold
// nothing. Asking for frames in increasing order costs O(1) each. The script must outlive the cursor.
class InputCursor {
  public:
    explicit InputCursor(const InputScript& script) : script_(&script) {}

    // What is held in frame `frame`.
    FrameInput at(std::int64_t frame);
    // The script's events of frame `frame` (taps, calls, sets), in order. O(1) each when asked in
    // increasing order of frames.
    std::span<const ScriptEvent> eventsAt(std::int64_t frame);
    // True once `frame` is past the script's last frame.
    bool finished(std::int64_t frame) const { return frame >= script_->frameCount(); }

  private:
    const InputScript* script_;
    std::size_t span_ = 0;       // the span that held the last frame asked for
    std::int64_t spanStart_ = 0; // the first frame of that span
    std::size_t event_ = 0;      // the first event not before the last frame asked for
};

} // namespace ledge::host
