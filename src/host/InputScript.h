#pragma once

#include "host/FrameInput.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Input scripts: what the player holds, frame by frame, as text the headless runner replays and
// the live front ends record.
//
//     # a comment; blank lines are skipped
//     30 right          # 30 frames holding right
//     12 right jump     # words: left right up down jump dash shoot roar leap (any case)
//     1 dash up right
//     20                # 20 frames holding nothing
//
// Each line is a frame count (1 to kMaxScriptFrames) and the buttons held for those frames. A
// button is pressed in the first frame in which it is held after a frame in which it was not, so
// pressing jump twice in a row needs a frame between the presses: "1 jump", "1", "1 jump".
// Consecutive lines holding the same buttons are one long hold, not two presses.
namespace ledge::host {

// Longest script: total frames (about 19 days at 60 frames per second).
inline constexpr std::int64_t kMaxScriptFrames = 100'000'000;
// Longest line of a script, in bytes, comment included.
inline constexpr std::size_t kMaxScriptLineLength = 1024;
// Largest script file read.
inline constexpr std::uintmax_t kMaxScriptFileBytes = 64u << 20;

// A malformed script; the message reads "<name>:<line>: <what is wrong>".
class InputScriptError : public std::runtime_error {
  public:
    InputScriptError(const std::string& name, int line, const std::string& message);
    // The line at fault, counting from 1; 0 when the fault is not on one line (a file that cannot be read).
    int line() const { return line_; }

  private:
    int line_;
};

// `frames` consecutive frames holding the same buttons.
struct InputSpan {
    std::int64_t frames = 0;
    FrameInput held;

    bool operator==(const InputSpan&) const = default;
};

// A sequence of frame inputs kept as spans; neighbouring spans always differ, so two scripts that
// play the same frames compare equal.
class InputScript {
  public:
    InputScript() = default;
    // Merges equal consecutive frames into spans.
    static InputScript fromFrames(std::span<const FrameInput> frames);

    // Appends `frames` (≥ 1) frames holding `input`. Throws std::invalid_argument for frames < 1
    // and std::length_error when the script would exceed kMaxScriptFrames.
    void append(const FrameInput& input, std::int64_t frames = 1);

    const std::vector<InputSpan>& spans() const { return spans_; }
    std::int64_t frameCount() const { return frameCount_; }

    bool operator==(const InputScript&) const = default;

  private:
    std::vector<InputSpan> spans_;
    std::int64_t frameCount_ = 0;
};

// Reads the text format; `name` (usually the file name) starts every error message.
InputScript parseInputScript(std::string_view text, std::string_view name);

// Reads a script file; errors name the file.
InputScript loadInputScript(const std::filesystem::path& path);

// The text of a script, one line per span with the words in a fixed order; parsing it gives the
// same script back.
std::string writeInputScript(const InputScript& script);

// Writes writeInputScript(script) to a file; throws InputScriptError naming the file on failure.
void saveInputScript(const InputScript& script, const std::filesystem::path& path);

} // namespace ledge::host
