#pragma once
#include <array>
#include <cstdint>

// Paces the logic at a fixed number of steps per second whatever the display does: the front end
// reports the wall-clock time once per drawn frame and runs as many logic steps as have come due.
//
// Frame times jitter around the display's period (the moment the loop wakes is not the moment the
// display flips), and a plain accumulator turns that jitter into a frame with no step followed by
// one with two whenever its remainder sits near a step boundary. So the clock learns the display's
// period from the recent frame times (taken as exactly a multiple or a fraction of the step when
// it is within 1 % of one) and counts a frame time within a quarter period of a whole number of
// periods as exactly that. The time this rounding leaves out is kept, and paid in once it grows
// past a quarter period, so the logic never drifts from the wall clock; the remainder is kept
// halfway between the values frames can leave it at, where neither that payment nor rounding
// moves a step to another frame.
//
// Time beyond a few steps' worth (a stall, a debugger, a hidden tab) is dropped, so a slow frame
// never makes the next one slower.
namespace ledge::host {

class FixedStepClock {
  public:
    // `stepSeconds` > 0; at most `maxStepsPerAdvance` (>= 1) steps come due in one advance().
    explicit FixedStepClock(double stepSeconds = 1.0 / 60.0, int maxStepsPerAdvance = 4);

    // The number of steps to run now, given the current time in seconds (any origin, never going
    // back). The first call after construction or restart() only starts the clock and returns 0.
    int advance(double nowSeconds);
    // Forgets the time seen so far, for example after a pause or a level load. The display's
    // period is kept.
    void restart() { started_ = false; }

    // The display period the clock rounds frame times to, in seconds; 0 until it has seen enough
    // frames to know it.
    double displayPeriod() const { return period_; }

    // How many advance() calls since construction ran 0, 1, 2 or more steps (the last counts all
    // of 2 and above): how smooth the pacing was.
    const std::array<std::int64_t, 3>& stepCounts() const { return stepCounts_; }

  private:
    static constexpr int kHistory = 64; // frame times the period is learned from

    void learn(double elapsed);
    double snapped(double elapsed) const;
    void centre();

    double step_;
    int maxSteps_;
    bool started_ = false;
    double last_ = 0.0;
    double accumulated_ = 0.0;
    double owed_ = 0.0; // wall-clock time the rounding has left out (negative: counted twice)

    std::array<double, kHistory> history_{};
    int historySize_ = 0;
    int historyNext_ = 0;
    double period_ = 0.0;

    std::array<std::int64_t, 3> stepCounts_{};
};

// A frame deadline for a front end whose display does not wait for its refresh (no vsync): the
// time to draw the next frame, on a grid of `periodSeconds` from the first call, so sleeping until
// each deadline gives frames a period apart on average however long each sleep overshoots. A frame
// later than a whole period starts the grid again from now instead of hurrying to catch up.
class FrameDeadline {
  public:
    explicit FrameDeadline(double periodSeconds = 1.0 / 60.0) : period_(periodSeconds) {}
    // The time (same origin as `nowSeconds`) at which to start the next frame.
    double next(double nowSeconds);

  private:
    double period_;
    bool started_ = false;
    double deadline_ = 0.0;
};

} // namespace ledge::host
