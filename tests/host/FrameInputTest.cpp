/*
 * Pins down how a frame's held buttons become axis values and new presses, and that each button
 * maps to a field of its own. The checks build FrameInput values directly, so no latch or script
 * is involved.
 */
#include "host/FrameInput.h"

#include <gtest/gtest.h>

namespace ledge::host {
namespace {

TEST(FrameInputTest, AxesCancelWhenBothDirectionsAreHeld) {
    struct Case {
        bool first;
        bool second;
        int axis;
    };
    const Case cases[] = {{false, false, 0}, {true, false, -1}, {false, true, 1}, {true, true, 0}};
    for (const Case& c : cases) {
        // One table serves both axes: `first` is the negative side, so left and down share it and
        // {true, false} gives -1 on each.
        EXPECT_EQ(horizontalAxis(FrameInput{.left = c.first, .right = c.second}), c.axis);
        EXPECT_EQ(verticalAxis(FrameInput{.up = c.second, .down = c.first}), c.axis); // up is +1
    }
}

TEST(FrameInputTest, PressedOnlyInTheFirstHeldFrame) {
    const FrameInput none;
    const FrameInput jumpAndLeft{.left = true, .jump = true};
    const FrameInput jumpAndDash{.jump = true, .dash = true};
    EXPECT_EQ(pressedSince(none, jumpAndLeft), jumpAndLeft);
    EXPECT_EQ(pressedSince(jumpAndLeft, jumpAndLeft), none);
    EXPECT_EQ(pressedSince(jumpAndLeft, jumpAndDash), FrameInput{.dash = true});
    EXPECT_EQ(pressedSince(jumpAndDash, none), none);
}

TEST(FrameInputTest, EachButtonHasItsOwnField) {
    for (const Button button : kAllButtons) {
        FrameInput input;
        input.set(button, true);
        for (const Button other : kAllButtons)
            EXPECT_EQ(input.held(other), other == button) << buttonName(button);
    }
}

} // namespace
} // namespace ledge::host
