#include "host/FixedStepClock.h"

#include <algorithm>
#include <cmath>

namespace ledge::host {
namespace {

constexpr int kMinHistory = 8;          // frame times seen before the period is trusted
constexpr double kNominalMatch = 0.01;  // a measured period this close to a whole ratio of the step is that ratio
constexpr double kSnapFraction = 0.25;  // a frame time this close (in periods) to a whole number of periods is rounded

} // namespace

FixedStepClock::FixedStepClock(double stepSeconds, int maxStepsPerAdvance)
    : step_(stepSeconds > 0.0 ? stepSeconds : 1.0 / 60.0), maxSteps_(std::max(1, maxStepsPerAdvance)) {}

void FixedStepClock::learn(double elapsed) {
    history_[static_cast<std::size_t>(historyNext_)] = elapsed;
    historyNext_ = (historyNext_ + 1) % kHistory;
    historySize_ = std::min(historySize_ + 1, kHistory);
    if (historySize_ < kMinHistory) return;
    // The median tells how many periods each frame time spans (a missed flip spans two); the
    // period is then the time over all those periods, in which each late wake-up cancels the
    // early frame after it.
    std::array<double, kHistory> sorted = history_;
    const auto end = sorted.begin() + historySize_;
    const auto middle = sorted.begin() + historySize_ / 2;
    std::nth_element(sorted.begin(), middle, end);
    const double median = *middle;
    double time = 0.0;
    double periods = 0.0;
    for (int i = 0; i < historySize_; ++i) {
        const double e = history_[static_cast<std::size_t>(i)];
        const double n = std::round(e / median);
        if (n < 1.0 || std::abs(e - n * median) > kSnapFraction * median) continue;
        time += e;
        periods += n;
    }
    if (periods < kMinHistory) return;
    double measured = time / periods;
    // A 60 Hz display under a 60 Hz step (or 120 Hz, or 30 Hz) is taken to be exactly that, so
    // every frame adds exactly the same time and the steps never slide to another frame.
    for (int n = 1; n <= 8; ++n) {
        for (const double ratio : {step_ * n, step_ / n}) {
            if (std::abs(measured - ratio) <= kNominalMatch * ratio) measured = ratio;
        }
    }
    // A period is kept until the display plainly changes, so the rounding stays the same from
    // frame to frame; the owed time makes up for a period known only to 1 %.
    if (period_ > 0.0 && std::abs(measured - period_) <= kNominalMatch * period_) return;
    period_ = measured;
    // Moving the remainder is time taken from (or given to) the wall clock: it is owed back.
    const double before = accumulated_;
    centre();
    owed_ -= accumulated_ - before;
}

void FixedStepClock::centre() {
    // The remainder halfway between two of the values frames can leave it at (a period apart, or
    // a step apart when frames are slower than steps): no rounding error can move it past a step.
    const double spacing = period_ > 0.0 ? std::min(step_, period_) : step_;
    accumulated_ = (std::floor(accumulated_ / spacing) + 0.5) * spacing;
}

double FixedStepClock::snapped(double elapsed) const {
    if (period_ <= 0.0) return elapsed;
    const double periods = std::round(elapsed / period_);
    const double whole = periods * period_;
    return std::abs(elapsed - whole) <= kSnapFraction * period_ ? whole : elapsed;
}

int FixedStepClock::advance(double nowSeconds) {
    if (!started_) {
        started_ = true;
        last_ = nowSeconds;
        accumulated_ = 0.0;
        owed_ = 0.0;
        centre();
        ++stepCounts_[0];
        return 0;
    }
    const double elapsed = nowSeconds - last_;
    last_ = nowSeconds;
    // A clock that jumps back (or reads NaN) adds nothing.
    if (elapsed > 0.0) {
        learn(elapsed);
        const double counted = snapped(elapsed);
        accumulated_ += counted;
        // Jitter comes and goes (each late wake-up shortens the next frame), so owed time within
        // a quarter period is held back; only a steady difference (a display a little off its
        // nominal rate) goes on past that and is paid in.
        owed_ += elapsed - counted;
        const double band = period_ > 0.0 ? kSnapFraction * period_ : 0.0;
        if (owed_ > band) {
            accumulated_ += owed_ - band;
            owed_ = band;
        } else if (owed_ < -band) {
            accumulated_ += owed_ + band;
            owed_ = -band;
        }
    }
    int steps = 0;
    while (accumulated_ >= step_ && steps < maxSteps_) {
        accumulated_ -= step_;
        ++steps;
    }
    // Whatever is still due after the cap is dropped rather than carried into the next frame.
    if (accumulated_ >= step_) {
        accumulated_ = 0.0;
        owed_ = 0.0;
        centre();
    }
    ++stepCounts_[static_cast<std::size_t>(std::min(steps, 2))];
    return steps;
}

double FrameDeadline::next(double nowSeconds) {
    if (!started_) {
        started_ = true;
        deadline_ = nowSeconds;
    }
    deadline_ += period_;
    if (deadline_ < nowSeconds) deadline_ = nowSeconds;
    return deadline_;
}

} // namespace ledge::host
