/*
 * Stores written lines in order and finds them again by their whole text, not by a part of it.
 */
#include "platform/Log.h"

#include <algorithm>

namespace ledge {

void Log::write(std::uint64_t frame, std::string_view text) {
    lines_.push_back({frame, std::string(text)});
    // The line is stored first, so a sink can already find it in lines().
    if (sink_) sink_(lines_.back());
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

std::size_t Log::count(std::string_view text) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

} // namespace ledge
