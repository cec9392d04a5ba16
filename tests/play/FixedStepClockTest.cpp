#include "host/FixedStepClock.h"

#include <gtest/gtest.h>

namespace ledge::host {
namespace {

// Steps due at each of the given times.
std::vector<int> stepsAt(FixedStepClock& clock, std::initializer_list<double> times) {
    std::vector<int> steps;
    for (const double t : times) steps.push_back(clock.advance(t));
    return steps;
}

TEST(FixedStepClockTest, RunsSixtyStepsPerSecondWhateverTheDisplayRate) {
    for (const double display : {30.0, 60.0, 75.0, 144.0, 1000.0}) {
        FixedStepClock clock;
        int steps = clock.advance(5.0);
        const int frames = static_cast<int>(display * 10.0);
        for (int i = 1; i <= frames; ++i) steps += clock.advance(5.0 + i / display);
        EXPECT_NEAR(steps, 600, 1) << display << " frames per second";
    }
}

TEST(FixedStepClockTest, AStallIsDroppedBeyondTheCap) {
    FixedStepClock clock(0.25, 4); // quarter seconds keep the arithmetic exact
    EXPECT_EQ(stepsAt(clock, {0.0, 0.25, 0.625, 0.75}), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(stepsAt(clock, {10.0, 10.25}), (std::vector<int>{4, 1})) << "a stall of 9 s gives 4 steps, not 37";
    // The clock jumping back adds nothing; restart forgets the pause.
    EXPECT_EQ(stepsAt(clock, {1.0, 1.25}), (std::vector<int>{0, 1}));
    clock.restart();
    EXPECT_EQ(stepsAt(clock, {100.0, 100.625}), (std::vector<int>{0, 2}));
}

} // namespace
} // namespace ledge::host
