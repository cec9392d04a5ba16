#include "host/FixedStepClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ledge::host {
namespace {

// Steps due at each of the given times.
std::vector<int> stepsAt(FixedStepClock& clock, std::initializer_list<double> times) {
    std::vector<int> steps;
    for (const double t : times) steps.push_back(clock.advance(t));
    return steps;
}

// A loop that wakes up to `jitterMs` late after each flip of a display of `hz`: the frame times it
// reports wander around the period, each late wake-up shortening the next frame. The wander is a
// fixed pseudo-random sequence, so every run sees the same times.
class Display {
  public:
    Display(double hz, double jitterMs) : hz_(hz), jitter_(jitterMs / 1000.0) {}
    double nextFrame() {
        seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
        const double late = jitter_ * static_cast<double>(seed_ >> 40) / static_cast<double>(1ull << 24);
        return 3.0 + static_cast<double>(frame_++) / hz_ + late;
    }

  private:
    double hz_;
    double jitter_;
    std::int64_t frame_ = 0;
    std::uint64_t seed_ = 12345;
};

struct Pacing {
    std::vector<int> steps; // per drawn frame
    int count(int n) const {
        int c = 0;
        for (const int s : steps) c += s == n;
        return c;
    }
    int total() const {
        int t = 0;
        for (const int s : steps) t += s;
        return t;
    }
};

Pacing play(double hz, double jitterMs, int frames) {
    FixedStepClock clock;
    Display display(hz, jitterMs);
    Pacing pacing;
    for (int i = 0; i < frames; ++i) pacing.steps.push_back(clock.advance(display.nextFrame()));
    return pacing;
}

TEST(FixedStepClockTest, RunsSixtyStepsPerSecondWhateverTheDisplayRate) {
    for (const double display : {30.0, 59.94, 60.0, 75.0, 120.0, 144.0, 1000.0}) {
        for (const double jitter : {0.0, 3.0}) {
            const double jitterMs = std::min(jitter, 500.0 / display); // a loop never wakes before the last flip
            const Pacing pacing = play(display, jitterMs, static_cast<int>(display * 100.0) + 1);
            EXPECT_NEAR(pacing.total(), 6000, 2) << display << " Hz, jitter " << jitterMs << " ms: no drift over 100 s";
        }
    }
}

TEST(FixedStepClockTest, ASixtyHertzDisplayStepsOncePerFrameThroughJitter) {
    // 100 s at 60 Hz with up to 4 ms of wake-up jitter: every frame but the first, which only
    // starts the clock, runs one step (also the frames before the period is learned).
    for (const double jitterMs : {0.0, 1.0, 4.0}) {
        const Pacing pacing = play(60.0, jitterMs, 6001);
        EXPECT_EQ(pacing.count(1), 6000) << jitterMs << " ms of jitter";
        EXPECT_EQ(pacing.count(2), 0) << jitterMs << " ms of jitter";
    }
    // 59.94 Hz (an NTSC-rate display) over 1000 s: almost every frame steps once, and the 60 steps
    // the display is behind are made up by one frame with two steps about every 17 s, never by a
    // run of hitches.
    const Pacing ntsc = play(59.94, 3.0, 59940 + 1);
    EXPECT_EQ(ntsc.count(0), 1);
    EXPECT_NEAR(ntsc.count(2), 60, 1);
}

TEST(FixedStepClockTest, FasterDisplaysStepOnEvenlySpacedFrames) {
    struct Case {
        double hz;
        std::vector<int> gaps; // frames between two steps, the only ones allowed
    };
    for (const Case& c : {Case{120.0, {2}}, Case{144.0, {2, 3}}, Case{240.0, {4}}}) {
        const Pacing pacing = play(c.hz, 1.0, static_cast<int>(c.hz * 20.0));
        int last = -1;
        int steps = 0;
        for (int i = 10; i < static_cast<int>(pacing.steps.size()); ++i) {
            ASSERT_LE(pacing.steps[i], 1) << c.hz << " Hz, frame " << i;
            if (pacing.steps[i] == 0) continue;
            if (last >= 0) {
                const int gap = i - last;
                EXPECT_TRUE(std::find(c.gaps.begin(), c.gaps.end(), gap) != c.gaps.end())
                    << c.hz << " Hz: " << gap << " frames between steps at frame " << i;
            }
            last = i;
            ++steps;
        }
        EXPECT_NEAR(steps, (pacing.steps.size() - 10) * 60.0 / c.hz, 1.0) << c.hz << " Hz";
    }
}

TEST(FixedStepClockTest, FrameTimesToSteps) {
    // Once the clock knows a 60 Hz display: a frame time and the steps it runs.
    struct Case {
        std::string what;
        std::vector<double> frameMs;
        std::vector<int> steps;
    };
    const std::vector<Case> cases = {
        {"on time", {16.667, 16.667, 16.667}, {1, 1, 1}},
        {"jitter either way", {13.0, 20.5, 15.2, 18.1, 12.9, 20.0}, {1, 1, 1, 1, 1, 1}},
        {"a flip missed", {33.3, 16.7, 16.7}, {2, 1, 1}},
        {"two missed", {50.0, 16.7}, {3, 1}},
        {"a stall, capped at 4 steps", {2000.0, 16.7, 16.7}, {4, 1, 1}},
    };
    for (const Case& c : cases) {
        FixedStepClock clock;
        double t = 7.0;
        for (int i = 0; i < 10; ++i) clock.advance(t = 7.0 + i / 60.0);
        ASSERT_DOUBLE_EQ(clock.displayPeriod(), 1.0 / 60.0);
        std::vector<int> steps;
        for (const double ms : c.frameMs) steps.push_back(clock.advance(t += ms / 1000.0));
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

TEST(FixedStepClockTest, TheClockGoingBackAndRestartsAddNothing) {
    FixedStepClock clock(0.25, 4); // quarter seconds keep the arithmetic exact
    EXPECT_EQ(stepsAt(clock, {0.0, 0.25, 0.5, 0.75}), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(stepsAt(clock, {0.5, 0.75}), (std::vector<int>{0, 1})) << "the clock jumping back adds nothing";
    clock.restart();
    EXPECT_EQ(stepsAt(clock, {100.0, 100.25, 100.5}), (std::vector<int>{0, 1, 1})) << "restart forgets the pause";
    EXPECT_EQ(clock.stepCounts(), (std::array<std::int64_t, 3>{3, 6, 0}));
}

TEST(FixedStepClockTest, FrameDeadlinesKeepTheirGridThroughLateWakeUps) {
    FrameDeadline deadline(0.25);
    EXPECT_EQ(deadline.next(1.0), 1.25);
    EXPECT_EQ(deadline.next(1.3), 1.5) << "a wake-up 50 ms late still aims at the grid";
    EXPECT_EQ(deadline.next(1.5), 1.75);
    EXPECT_EQ(deadline.next(2.5), 2.5) << "a frame later than a period starts the grid again";
    EXPECT_EQ(deadline.next(2.5), 2.75);
}

} // namespace
} // namespace ledge::host
