#include "host/InputScript.h"

#include <charconv>
#include <cstdio>
#include <fstream>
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

// Parses one script line at a time, keeping the name and line number for errors.
class LineParser {
  public:
    explicit LineParser(std::string_view name) : name_(name) {}

    void parse(std::string_view line, int number, InputScript& script) {
        number_ = number;
        if (line.size() > kMaxScriptLineLength) {
            fail("line is longer than " + std::to_string(kMaxScriptLineLength) + " characters");
        }
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> lineWords = words(line);
        if (lineWords.empty()) return;

        const std::int64_t frames = frameCount(lineWords[0]);
        FrameInput held;
        for (std::size_t i = 1; i < lineWords.size(); ++i) {
            const std::optional<Button> button = buttonNamed(lineWords[i]);
            if (!button) fail("unknown word " + quoted(lineWords[i]));
            if (held.held(*button)) fail(quoted(lineWords[i]) + " is given twice");
            held.set(*button, true);
        }
        if (frames > kMaxScriptFrames - script.frameCount()) {
            fail("the script is longer than " + std::to_string(kMaxScriptFrames) + " frames");
        }
        script.append(held, frames);
    }

  private:
    std::int64_t frameCount(std::string_view word) const {
        if (word.size() > 1 && word[0] == '-' && allDigits(word.substr(1))) {
            fail("frame count must be at least 1, got " + quoted(word));
        }
        if (!allDigits(word)) fail("expected a frame count, got " + quoted(word));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc{} || value > kMaxScriptFrames) {
            fail("frame count " + quoted(word) + " is larger than " + std::to_string(kMaxScriptFrames));
        }
        if (value == 0) fail("frame count must be at least 1, got " + quoted(word));
        return value;
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw InputScriptError(name_, number_, message);
    }

    std::string name_;
    int number_ = 0;
};

} // namespace

namespace {

std::string errorMessage(const std::string& name, int line, const std::string& message) {
    std::string text = name;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += message;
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

void InputScript::append(const FrameInput& input, std::int64_t frames) {
    if (frames < 1) throw std::invalid_argument("an input span needs at least one frame");
    if (frames > kMaxScriptFrames - frameCount_) {
        throw std::length_error("an input script holds at most " + std::to_string(kMaxScriptFrames) +
                                " frames");
    }
    if (!spans_.empty() && spans_.back().held == input) {
        spans_.back().frames += frames;
    } else {
        spans_.push_back(InputSpan{frames, input});
    }
    frameCount_ += frames;
}

InputScript parseInputScript(std::string_view text, std::string_view name) {
    InputScript script;
    LineParser parser(name);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        parser.parse(line, ++number, script);
    }
    return script;
}

InputScript loadInputScript(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw InputScriptError(name, 0, "not a readable file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw InputScriptError(name, 0, "cannot read: " + error.message());
    if (size > kMaxScriptFileBytes) {
        throw InputScriptError(name, 0,
                               "file is larger than " + std::to_string(kMaxScriptFileBytes) + " bytes");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        throw InputScriptError(name, 0, "cannot read");
    }
    return parseInputScript(text, name);
}

std::string writeInputScript(const InputScript& script) {
    std::string text;
    for (const InputSpan& span : script.spans()) {
        text += std::to_string(span.frames);
        for (const Button button : kAllButtons) {
            if (span.held.held(button)) {
                text += ' ';
                text += buttonName(button);
            }
        }
        text += '\n';
    }
    return text;
}

void saveInputScript(const InputScript& script, const std::filesystem::path& path) {
    const std::string text = writeInputScript(script);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw InputScriptError(path.string(), 0, "cannot write");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw InputScriptError(path.string(), 0, "write failed");
}

} // namespace ledge::host
