#pragma once
// Paces the logic at a fixed number of steps per second whatever the display does: the front end
// reports the wall-clock time once per drawn frame and runs as many logic steps as have come due.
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
    // Forgets the time seen so far, for example after a pause or a level load.
    void restart() { started_ = false; }

  private:
    double step_;
    int maxSteps_;
    bool started_ = false;
    double last_ = 0.0;
    double accumulated_ = 0.0;
};

} // namespace ledge::host
