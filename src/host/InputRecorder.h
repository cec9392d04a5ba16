#pragma once

#include "host/FrameInput.h"
#include "host/InputScript.h"

#include <utility>

#include <filesystem>

namespace ledge::host {

// Keeps every FrameInput a live session applied, so the session can be saved as a script and
// replayed by the headless runner frame for frame.
class InputRecorder {
  public:
    // Appends the input of one logic frame; throws std::length_error past kMaxScriptFrames.
    void record(const FrameInput& input) { script_.append(input); }
    // Adds a call or set (a tuning edit) at its frame.
    void recordEvent(ScriptEvent event) { script_.addEvent(std::move(event)); }

    const InputScript& script() const { return script_; }
    // Writes the recording as a script file (see saveInputScript).
    void save(const std::filesystem::path& path) const { saveInputScript(script_, path); }

  private:
    InputScript script_;
};

} // namespace ledge::host
