#pragma once
// The game's log: plain lines, no levels. Tests and front ends read the lines back or attach a sink.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ledge {

class Log {
public:
    struct Line {
        std::uint64_t frame; // the frame in which the line was written
        std::string text;
    };

    void write(std::uint64_t frame, std::string_view text);

    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;
    void clear() { lines_.clear(); }

    // Called for every line as it is written (for example to print it).
    void setSink(std::function<void(const Line&)> sink) { sink_ = std::move(sink); }

private:
    std::vector<Line> lines_;
    std::function<void(const Line&)> sink_;
};

} // namespace ledge
