/*
 * Walks a script's spans and events with remembered positions, moving forward from the last frame
 * asked for and starting over when an earlier one is wanted.
 */
#include "host/InputCursor.h"

namespace ledge::host {

FrameInput InputCursor::at(std::int64_t frame) {
    const auto& spans = script_->spans();
    if (frame < 0 || frame >= script_->frameCount()) return FrameInput{};
    if (frame < spanStart_) {
        span_ = 0;
        spanStart_ = 0;
    }
    // Spans of 5 and 3 frames: frame 6 moves spanStart_ to 5 and stops in the second.
    while (frame >= spanStart_ + spans[span_].frames) {
        spanStart_ += spans[span_].frames;
        ++span_;
    }
    return spans[span_].held;
}

std::span<const ScriptEvent> InputCursor::eventsAt(std::int64_t frame) {
    const std::vector<ScriptEvent>& events = script_->events();
    // Asking for the same frame twice returns the same events.
    if (event_ > 0 && (event_ > events.size() || events[event_ - 1].frame >= frame)) event_ = 0;
    while (event_ < events.size() && events[event_].frame < frame) ++event_;
    std::size_t end = event_;
    while (end < events.size() && events[end].frame == frame) ++end;
    return std::span<const ScriptEvent>(events).subspan(event_, end - event_);
}

} // namespace ledge::host
