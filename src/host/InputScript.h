#pragma once

#include "host/FrameInput.h"

#include <cstddef>
#include <cstdint>
#include <deque>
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
//     12 right jump     # words: left right up down jump dash shoot roar leap restart (any case)
//     1 dash up right
//     20                # 20 frames holding nothing
//     @100 jump         # from frame 100 (counting from 0): jump, until the next mark
//     @130              # from frame 130: nothing
//     1 dash tap:jump   # tap:X holds X and presses it in this line's first frame, even if it
//                       #   was held in the frame before (a release and a press between frames)
//     call crumbling:FallingPlatform.ResetPlatform()   # an event list (the maps' syntax), run
//                       #   before the frame where the lines above end
//     set #16 JumpSpeed 152.5   # object #16's property takes a value there (a tuning edit)
//
// In call and set lines a comment starts at a '#' that is followed by a space or ends the line,
// so "#16" and "#ff8040" are words. What a call or set names is checked against the level before
// a run starts.
// A span line is a frame count (1 to kMaxScriptFrames) and the buttons held for those frames. A
// mark line "@F buttons" holds the buttons from frame F until the next mark; the frames between
// the end of the lines above and F hold nothing, and a mark earlier than that end is an error.
// When a span line follows a mark, the mark holds for one frame (a press at frame F). A button is
// pressed in the first frame in which it is held after a frame in which it was not, so pressing
// jump twice in a row needs a frame between the presses: "1 jump", "1", "1 jump". Consecutive
// lines holding the same buttons are one long hold, not two presses.
namespace ledge::host {

// Longest script: total frames (about 19 days at 60 frames per second).
inline constexpr std::int64_t kMaxScriptFrames = 100'000'000;
// Longest line of a script, in bytes, comment included.
inline constexpr std::size_t kMaxScriptLineLength = 1024;
// Most taps, calls and sets a script may have: each takes about 130 bytes, so at most about 13 MB
// (26 MB while their list grows), apart from the spans.
inline constexpr std::size_t kMaxScriptEvents = 100'000;
// Largest script file read (64 MiB). Spans are stored in 8 bytes each and a span needs at least
// 3.5 bytes of text on average, so a script takes at most about 2.3 bytes of memory per byte of
// its file, and the file is read in pieces, never whole.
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

// Something a script does at a frame besides holding buttons.
struct ScriptEvent {
    enum class Kind { Tap, Call, Set };
    Kind kind = Kind::Tap;
    std::int64_t frame = 0; // applied just before this frame is stepped
    Button button = Button::Jump; // Tap
    std::string text;     // Call: the event list; Set: the object ("#16" or a name)
    std::string property; // Set
    std::string value;    // Set
    int line = 0;         // where the script says it, for messages (0 when built in code)

    // What the event does; where it was written (`line`) does not count.
    bool operator==(const ScriptEvent& o) const {
        return kind == o.kind && frame == o.frame && button == o.button && text == o.text && property == o.property &&
               value == o.value;
    }
};

// A sequence of frame inputs kept as spans; neighbouring spans always differ, so two scripts that
// play the same frames compare equal. A span takes 8 bytes, in a deque so that growing never
// copies the whole script.
class InputScript {
    struct Packed {
        std::uint32_t frames = 0;  // at most kMaxScriptFrames
        std::uint16_t buttons = 0; // bit i: kAllButtons[i] held
        bool operator==(const Packed&) const = default;
    };

  public:
    // The spans, read as InputSpan values.
    class Spans {
      public:
        class Iterator {
          public:
            using value_type = InputSpan;
            using difference_type = std::ptrdiff_t;
            InputSpan operator*() const { return unpack(*at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++at_;
                return before;
            }
            bool operator==(const Iterator&) const = default;

          private:
            friend class Spans;
            explicit Iterator(std::deque<Packed>::const_iterator at) : at_(at) {}
            std::deque<Packed>::const_iterator at_;
        };
        std::size_t size() const { return spans_->size(); }
        bool empty() const { return spans_->empty(); }
        InputSpan operator[](std::size_t i) const { return unpack((*spans_)[i]); }
        Iterator begin() const { return Iterator(spans_->begin()); }
        Iterator end() const { return Iterator(spans_->end()); }

      private:
        friend class InputScript;
        explicit Spans(const std::deque<Packed>& spans) : spans_(&spans) {}
        const std::deque<Packed>* spans_;
    };

    InputScript() = default;
    // Merges equal consecutive frames into spans.
    static InputScript fromFrames(std::span<const FrameInput> frames);

    // Appends `frames` (≥ 1) frames holding `input`. Throws std::invalid_argument for frames < 1
    // and std::length_error when the script would exceed kMaxScriptFrames.
    void append(const FrameInput& input, std::int64_t frames = 1);

    // Adds an event; events are kept in the order of their frames. Within a frame the taps come
    // first, in button order, then the calls and sets as added.
    void addEvent(ScriptEvent event);
    const std::vector<ScriptEvent>& events() const { return events_; }

    Spans spans() const { return Spans(spans_); }
    std::int64_t frameCount() const { return frameCount_; }

    bool operator==(const InputScript&) const = default;

  private:
    static InputSpan unpack(const Packed& packed);

    std::deque<Packed> spans_;
    std::int64_t frameCount_ = 0;
    std::vector<ScriptEvent> events_;
};

// Reads the text format; `name` (usually the file name) starts every error message.
InputScript parseInputScript(std::string_view text, std::string_view name);

// Reads a script file, in pieces; errors name the file. Refused: anything but a regular file (a
// FIFO, a folder, a device), a file larger than kMaxScriptFileBytes, a script that holds no frame.
InputScript loadInputScript(const std::filesystem::path& path);

// The text of a script, one line per span with the words in a fixed order; parsing it gives the
// same script back.
std::string writeInputScript(const InputScript& script);

// The number (from 1) of the first line of `text` longer than kMaxScriptLineLength, which no
// script may have; 0 when there is none.
int firstOverlongLine(std::string_view text);

// Writes writeInputScript(script) to a file, atomically (files/AtomicFile.h); throws
// InputScriptError naming the file and saying why on failure, and writes nothing when a line would
// be too long to read back.
void saveInputScript(const InputScript& script, const std::filesystem::path& path);

} // namespace ledge::host
