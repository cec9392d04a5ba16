/*
 * Draws the bar over itself on one stderr line, about once per hundredth of the run, and wipes it
 * at the end.
 */
#include "Progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace ledge::cli {

Progress::Progress(std::int64_t total) : total_(total) {
    shown_ = total_ >= kMinFrames && ::isatty(STDERR_FILENO) == 1;
    step_ = std::max<std::int64_t>(1, total_ / 100);
}

Progress::~Progress() {
    finish();
}

void Progress::update(std::int64_t done) {
    if (!shown_ || done < next_) return;
    next_ = done + step_;
    draw(done);
}

void Progress::draw(std::int64_t done) {
    constexpr int kWidth = 40;
    // Integer division rounds down: 300 of 600 frames fill 300 * 40 / 600 = 20 cells.
    const auto filled = static_cast<int>(std::clamp<std::int64_t>(done * kWidth / std::max<std::int64_t>(total_, 1), 0, kWidth));
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %lld/%lld frames", bar, static_cast<long long>(done), static_cast<long long>(total_));
    std::fflush(stderr);
}

void Progress::finish() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%*s\r", 70, "");
    std::fflush(stderr);
    // Makes a second call, such as the destructor's, do nothing.
    shown_ = false;
}

} // namespace ledge::cli
