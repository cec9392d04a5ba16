#include "host/InputCursor.h"

namespace ledge::host {

FrameInput InputCursor::at(std::int64_t frame) {
    const auto& spans = script_->spans();
    if (frame < 0 || frame >= script_->frameCount()) return FrameInput{};
    if (frame < spanStart_) {
        span_ = 0;
        spanStart_ = 0;
    }
    while (frame >= spanStart_ + spans[span_].frames) {
        spanStart_ += spans[span_].frames;
        ++span_;
    }
    return spans[span_].held;
}

} // namespace ledge::host
