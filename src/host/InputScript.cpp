#include "host/InputScript.h"

#include "files/AtomicFile.h"
#include "files/FileChecks.h"
#include "files/FileError.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <optional>
#include <system_error>

namespace ledge::host {
namespace {

// Shows a word as written, with bytes that would garble a terminal as \xNN.
std::string quoted(std::string_view word) {
    std::string out = "'";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out + "'";
}

std::string lowercase(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::optional<Button> buttonNamed(std::string_view word) {
    const std::string lower = lowercase(word);
    for (const Button button : kAllButtons) {
        if (buttonName(button) == lower) return button;
    }
    return std::nullopt;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", pos);
        out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

bool allDigits(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// In call and set lines a comment starts at a '#' that begins a word and is followed by a blank
// or the end, so "#21" and "#ff8040c0" are words. From `from` on; npos when there is none.
std::size_t commentStart(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const bool startsWord = i == 0 || blank(text[i - 1]);
        const bool endsWord = i + 1 == text.size() || blank(text[i + 1]);
        if (text[i] == '#' && startsWord && endsWord) return i;
    }
    return std::string_view::npos;
}

// The escapes of a quoted set value, both ways: \" \\ \n \r \t, and \xNN for other control bytes.
char escapeLetter(char c) {
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
    }
}

std::optional<char> unescaped(char letter) {
    for (const char c : {'"', '\\', '\n', '\r', '\t'})
        if (escapeLetter(c) == letter) return c;
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A set value reads back as written unless it is empty, starts or ends with a blank, starts with
// a quote, holds a control byte other than a tab or holds what would start a comment; such values
// are quoted.
bool readsBackUnquoted(std::string_view value) {
    if (value.empty() || blank(value.front()) || blank(value.back()) || value.front() == '"') return false;
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    return commentStart(value) == std::string_view::npos;
}

// Tabs stay as they are, so a line read from a script is never written longer than it was.
std::string quotedValue(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '\t') {
            out += c;
        } else if (const char letter = escapeLetter(c)) {
            out += '\\';
            out += letter;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Parses a script line by line, as pieces of text arrive, keeping the name and line number for
// errors and the mark line whose hold is still open (it lasts until the next line says how long).
class ScriptParser {
  public:
    ScriptParser(std::string_view name, InputScript& script) : name_(name), script_(script) {}

    // Parses whole lines of `text`; a last line without its end waits for the next piece.
    void feed(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view piece = text.substr(0, end);
            if (pending_.size() + piece.size() > kMaxScriptLineLength + 1) {
                number_ = lines_ + 1;
                fail(lineTooLong());
            }
            if (end == std::string_view::npos) {
                pending_ += piece;
                return;
            }
            text.remove_prefix(end + 1);
            if (pending_.empty()) {
                line(piece);
            } else {
                pending_ += piece;
                line(pending_);
                pending_.clear();
            }
        }
    }

    void finish() {
        if (!pending_.empty()) {
            line(pending_);
            pending_.clear();
        }
        closeMark(1);
    }

  private:
    void line(std::string_view text) {
        number_ = ++lines_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.size() > kMaxScriptLineLength) fail(lineTooLong());
        if (eventLine(text)) return;
        text = text.substr(0, text.find('#'));
        const std::vector<std::string_view> lineWords = words(text);
        if (lineWords.empty()) return;

        const bool mark = lineWords[0].front() == '@';
        const std::int64_t number = mark ? markFrame(lineWords[0]) : frameCount(lineWords[0]);
        FrameInput held;
        std::vector<Button> taps;
        for (std::size_t i = 1; i < lineWords.size(); ++i) {
            const bool tap = lowercase(lineWords[i]).rfind("tap:", 0) == 0;
            const std::optional<Button> button = buttonNamed(tap ? lineWords[i].substr(4) : lineWords[i]);
            if (!button) fail("unknown word " + quoted(lineWords[i]));
            if (held.held(*button)) fail(quoted(lineWords[i]) + " is given twice");
            held.set(*button, true);
            if (tap) taps.push_back(*button);
        }
        if (mark) {
            const std::int64_t end = script_.frameCount() + (markOpen_ ? 1 : 0);
            if (number < end) {
                fail("frame mark " + quoted(lineWords[0]) + " is earlier than frame " + std::to_string(end) +
                     ", where the lines above end");
            }
            closeMark(number - script_.frameCount());
            if (number > script_.frameCount()) script_.append(FrameInput{}, number - script_.frameCount());
            markOpen_ = true;
            markHeld_ = held;
            addTaps(taps);
            return;
        }
        closeMark(1);
        if (number > kMaxScriptFrames - script_.frameCount()) {
            fail("the script is longer than " + std::to_string(kMaxScriptFrames) + " frames");
        }
        addTaps(taps);
        script_.append(held, number);
    }

    // Events are far larger than spans: their number is bounded so a script's memory stays bounded.
    void addEvent(ScriptEvent e) {
        if (script_.events().size() >= kMaxScriptEvents)
            fail("the script has more than " + std::to_string(kMaxScriptEvents) + " taps, calls and sets");
        script_.addEvent(std::move(e));
    }

    void addTaps(const std::vector<Button>& taps) {
        for (const Button b : taps) {
            ScriptEvent e;
            e.kind = ScriptEvent::Kind::Tap;
            e.frame = script_.frameCount();
            e.button = b;
            e.line = number_;
            addEvent(std::move(e));
        }
    }

    // A "call" or "set" line: an event at the frame where the lines above end. False for any
    // other line.
    bool eventLine(std::string_view text) {
        const std::vector<std::string_view> all = words(text);
        if (all.empty()) return false;
        const std::string first = lowercase(all[0]);
        if (first != "call" && first != "set") return false;
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') fail("a control character in a '" + first + "' line");
        const std::string_view whole = text; // a quoted value may hold what looks like a comment
        text = text.substr(0, commentStart(text));
        // The words with where each starts, so the value can be the rest of the line as written.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != ' ' && text[i] != '\t' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) at.push_back(i);
        const auto wordAt = [&](std::size_t n) {
            const std::size_t end = text.find_first_of(" \t", at[n]);
            return text.substr(at[n], end == std::string_view::npos ? std::string_view::npos : end - at[n]);
        };
        const auto restFrom = [&](std::size_t n) {
            std::string_view rest = n < at.size() ? text.substr(at[n]) : std::string_view();
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
            return std::string(rest);
        };
        ScriptEvent e;
        e.frame = script_.frameCount();
        e.line = number_;
        if (first == "call") {
            e.kind = ScriptEvent::Kind::Call;
            e.text = restFrom(1);
            if (e.text.empty())
                fail("'call' needs an event list, as maps write them: call crumbling:FallingPlatform.ResetPlatform()");
        } else {
            if (at.size() < 4) fail("'set' needs an object, a property and a value: set #16 JumpSpeed 152.5");
            e.kind = ScriptEvent::Kind::Set;
            e.text = std::string(wordAt(1));
            e.property = std::string(wordAt(2));
            e.value = text[at[3]] == '"' ? readQuoted(whole, at[3]) : restFrom(3);
        }
        addEvent(std::move(e));
        return true;
    }

    // A set value in double quotes, from its opening quote in the line as written; only blanks or
    // a comment may follow the closing quote.
    std::string readQuoted(std::string_view line, std::size_t open) const {
        std::string value;
        std::size_t i = open + 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] != '\\') {
                value += line[i];
                continue;
            }
            const char letter = i + 1 < line.size() ? line[i + 1] : '\0';
            if (const std::optional<char> c = unescaped(letter)) {
                value += *c;
                ++i;
            } else if (letter == 'x' && i + 3 < line.size() && hexDigit(line[i + 2]) >= 0 && hexDigit(line[i + 3]) >= 0) {
                value += static_cast<char>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
                i += 3;
            } else {
                fail("unknown escape " + quoted(line.substr(i, 2)) + " in a quoted value (\\\" \\\\ \\n \\r \\t \\xNN)");
            }
        }
        if (i == line.size()) fail("the quoted value has no closing quote");
        const std::size_t after = line.find_first_not_of(" \t", i + 1);
        if (after != std::string_view::npos && commentStart(line, after) != after)
            fail("text after the quoted value: " + quoted(line.substr(after)));
        return value;
    }

    // Ends the open mark's hold after `frames` frames (at least one).
    void closeMark(std::int64_t frames) {
        if (!markOpen_) return;
        markOpen_ = false;
        script_.append(markHeld_, std::max<std::int64_t>(frames, 1));
    }

    std::int64_t frameCount(std::string_view word) const {
        if (word.size() > 1 && word[0] == '-' && allDigits(word.substr(1))) {
            fail("frame count must be at least 1, got " + quoted(word));
        }
        if (!allDigits(word)) fail("expected a frame count or a frame mark (@240), got " + quoted(word));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc{} || value > kMaxScriptFrames) {
            fail("frame count " + quoted(word) + " is larger than " + std::to_string(kMaxScriptFrames));
        }
        if (value == 0) fail("frame count must be at least 1, got " + quoted(word));
        return value;
    }

    // "@240": the frame a mark starts at; the frame must leave room for the mark's own frame.
    std::int64_t markFrame(std::string_view word) const {
        const std::string_view digits = word.substr(1);
        if (!allDigits(digits)) fail("expected a frame number after '@', got " + quoted(word));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc{} || value >= kMaxScriptFrames) {
            fail("frame mark " + quoted(word) + " is past the last frame a script may hold (" +
                 std::to_string(kMaxScriptFrames - 1) + ")");
        }
        return value;
    }

    std::string lineTooLong() const {
        return "line is longer than " + std::to_string(kMaxScriptLineLength) + " characters";
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw InputScriptError(name_, number_, message);
    }

    std::string name_;
    InputScript& script_;
    std::string pending_; // the start of a line whose end has not arrived yet
    int lines_ = 0;
    int number_ = 0;
    bool markOpen_ = false;
    FrameInput markHeld_;
};

std::string errorMessage(const std::string& name, int line, const std::string& message) {
    std::string text = name;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    return text;
}

} // namespace

InputScriptError::InputScriptError(const std::string& name, int line, const std::string& message)
    : std::runtime_error(errorMessage(name, line, message)), line_(line) {}

InputScript InputScript::fromFrames(std::span<const FrameInput> frames) {
    InputScript script;
    for (const FrameInput& frame : frames)
        script.append(frame);
    return script;
}

namespace {

// Taps of one frame all act together, whatever their order, and the text form writes them on one
// line in button order ahead of the frame's calls and sets; keeping them in that order lets two
// scripts that play the same compare equal.
bool playsAfter(const ScriptEvent& earlier, const ScriptEvent& e) {
    if (earlier.frame != e.frame) return earlier.frame > e.frame;
    if (e.kind != ScriptEvent::Kind::Tap) return false;
    return earlier.kind != ScriptEvent::Kind::Tap || earlier.button > e.button;
}

} // namespace

void InputScript::addEvent(ScriptEvent event) {
    auto at = events_.end();
    while (at != events_.begin() && playsAfter(*std::prev(at), event)) --at;
    events_.insert(at, std::move(event));
}

InputSpan InputScript::unpack(const Packed& packed) {
    InputSpan span;
    span.frames = packed.frames;
    for (std::size_t i = 0; i < kAllButtons.size(); ++i)
        if (packed.buttons & (1u << i)) span.held.set(kAllButtons[i], true);
    return span;
}

void InputScript::append(const FrameInput& input, std::int64_t frames) {
    if (frames < 1) throw std::invalid_argument("an input span needs at least one frame");
    if (frames > kMaxScriptFrames - frameCount_) {
        throw std::length_error("an input script holds at most " + std::to_string(kMaxScriptFrames) +
                                " frames");
    }
    std::uint16_t buttons = 0;
    for (std::size_t i = 0; i < kAllButtons.size(); ++i)
        if (input.held(kAllButtons[i])) buttons = static_cast<std::uint16_t>(buttons | (1u << i));
    // frameCount_ + frames <= kMaxScriptFrames, so a span's count fits its 32 bits.
    if (!spans_.empty() && spans_.back().buttons == buttons) {
        spans_.back().frames += static_cast<std::uint32_t>(frames);
    } else {
        spans_.push_back(Packed{static_cast<std::uint32_t>(frames), buttons});
    }
    frameCount_ += frames;
}

InputScript parseInputScript(std::string_view text, std::string_view name) {
    InputScript script;
    ScriptParser parser(name, script);
    parser.feed(text);
    parser.finish();
    return script;
}

InputScript loadInputScript(const std::filesystem::path& path) {
    const std::string name = path.string();
    InputScript script;
    try {
        files::InputFile file(path);
        ScriptParser parser(name, script);
        std::vector<char> buffer(64 * 1024);
        std::uintmax_t total = 0;
        while (const std::size_t got = file.read(buffer.data(), buffer.size())) {
            total += got;
            if (total > kMaxScriptFileBytes) {
                throw InputScriptError(name, 0,
                                       "file is larger than " + std::to_string(kMaxScriptFileBytes >> 20) +
                                           " MiB, the most a script may have");
            }
            parser.feed(std::string_view(buffer.data(), got));
        }
        parser.finish();
        if (total == 0) throw InputScriptError(name, 0, "the script is empty");
    } catch (const files::FileError& e) {
        throw InputScriptError(e.what(), 0, "");
    }
    if (script.frameCount() == 0) throw InputScriptError(name, 0, "the script holds no frames, only comments");
    return script;
}

namespace {

void writeSpanLine(std::string& text, std::int64_t frames, const FrameInput& held, const FrameInput& taps) {
    text += std::to_string(frames);
    for (const Button button : kAllButtons) {
        if (!held.held(button)) continue;
        text += taps.held(button) ? " tap:" : " ";
        text += buttonName(button);
    }
    text += '\n';
}

void writeEventLine(std::string& text, const ScriptEvent& e) {
    if (e.kind == ScriptEvent::Kind::Call) text += "call " + e.text + "\n";
    else if (e.kind == ScriptEvent::Kind::Set)
        text += "set " + e.text + " " + e.property + " " + (readsBackUnquoted(e.value) ? e.value : quotedValue(e.value)) + "\n";
}

} // namespace

std::string writeInputScript(const InputScript& script) {
    // Spans are cut where events fall, so each event's line stands before its frame.
    std::string text;
    const std::vector<ScriptEvent>& events = script.events();
    std::size_t next = 0;
    std::int64_t at = 0;
    for (const InputSpan& span : script.spans()) {
        const std::int64_t end = at + span.frames;
        while (at < end) {
            FrameInput taps;
            for (; next < events.size() && events[next].frame <= at; ++next) {
                if (events[next].kind == ScriptEvent::Kind::Tap) taps.set(events[next].button, true);
                else writeEventLine(text, events[next]);
            }
            const std::int64_t cut = next < events.size() && events[next].frame < end ? events[next].frame : end;
            writeSpanLine(text, cut - at, span.held, taps);
            at = cut;
        }
    }
    for (; next < events.size(); ++next) writeEventLine(text, events[next]);
    return text;
}

int firstOverlongLine(std::string_view text) {
    int number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end - at > kMaxScriptLineLength) return number;
        at = end + 1;
    }
    return 0;
}

void saveInputScript(const InputScript& script, const std::filesystem::path& path) {
    const std::string text = writeInputScript(script);
    // A file that could not be read back is refused here rather than written.
    if (const int line = firstOverlongLine(text))
        throw InputScriptError(path.string(), line,
                               "the line would be longer than " + std::to_string(kMaxScriptLineLength) +
                                   " characters, the most a script may have (a long set value?)");
    try {
        files::writeFileAtomically(path, text);
    } catch (const files::FileError& e) {
        throw InputScriptError(e.what(), 0, "");
    }
}

} // namespace ledge::host
