#include "host/FixedStepClock.h"

#include <algorithm>

namespace ledge::host {

FixedStepClock::FixedStepClock(double stepSeconds, int maxStepsPerAdvance)
    : step_(stepSeconds > 0.0 ? stepSeconds : 1.0 / 60.0), maxSteps_(std::max(1, maxStepsPerAdvance)) {}

int FixedStepClock::advance(double nowSeconds) {
    if (!started_) {
        started_ = true;
        last_ = nowSeconds;
        accumulated_ = 0.0;
        return 0;
    }
    const double elapsed = nowSeconds - last_;
    last_ = nowSeconds;
    // A clock that jumps back (or reads NaN) adds nothing.
    if (elapsed > 0.0) accumulated_ += elapsed;
    int steps = 0;
    while (accumulated_ >= step_ && steps < maxSteps_) {
        accumulated_ -= step_;
        ++steps;
    }
    // Whatever is still due after the cap is dropped rather than carried into the next frame.
    if (accumulated_ >= step_) accumulated_ = 0.0;
    return steps;
}

} // namespace ledge::host
