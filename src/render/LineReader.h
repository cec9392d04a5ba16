#pragma once
// Reads the text-grid data files of the renderer (the debug font, the sprite sheets) line by line.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ledge::render {

struct Line {
    int number = 0;
    std::string_view text;
};

// Hands out the lines that carry data: comments (';') and blank lines are skipped.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    std::optional<Line> next() {
        while (!rest_.empty()) {
            const std::size_t end = rest_.find('\n');
            std::string_view line = rest_.substr(0, end);
            rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
            ++number_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == ';') continue;
            return Line{number_, line};
        }
        return std::nullopt;
    }

    int lineNumber() const { return std::max(number_, 1); }

  private:
    std::string_view rest_;
    int number_ = 0;
};

} // namespace ledge::render
