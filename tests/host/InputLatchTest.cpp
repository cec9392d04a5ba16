#include "host/InputLatch.h"
#include "host/InputRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledge::host {
namespace {

// Plays a timeline of events through a latch: 'P' press, 'R' release, '|' a logic frame.
// Returns whether jump was held in each frame, as a string of 'H' (held) and '.'.
std::string jumpFrames(const std::string& timeline) {
    InputLatch latch;
    std::string held;
    for (const char event : timeline) {
        if (event == 'P') latch.press(Button::Jump);
        if (event == 'R') latch.release(Button::Jump);
        if (event == '|') held += latch.consume().jump ? 'H' : '.';
    }
    return held;
}

TEST(InputLatchTest, EveryPressShowsForAtLeastOneFrame) {
    const std::pair<const char*, const char*> cases[] = {
        {"||P|||R||", "..HHH.."}, // an ordinary hold
        {"|PR||", ".H."},         // down and up between two frames: held for one frame
        {"|PRPR||", ".H."},       // two taps inside one frame count as one
        {"P||RP|||R|", "HH.HH."}, // released and pressed again inside a frame: a gap, then held
        {"P||RPR|||", "HH.H."},   // released, tapped, all inside a frame: gap, one frame, gap
        {"P|R|", "H."},           // released between frames
        {"P|PPP||", "HHH"},       // key repeat is not a new press
        {"|PR|P||", ".H.H"},      // a tap, then a new press right after: the gap is kept
        {"R||", ".."},            // a release without a press does nothing
    };
    for (const auto& [timeline, expected] : cases)
        EXPECT_EQ(jumpFrames(timeline), expected) << timeline;
}

TEST(InputLatchTest, ButtonsAreIndependentAndReleaseAllLetsGo) {
    InputLatch latch;
    latch.press(Button::Right);
    latch.press(Button::Dash);
    latch.release(Button::Dash);
    EXPECT_EQ(latch.consume(), (FrameInput{.right = true, .dash = true}));
    EXPECT_EQ(latch.consume(), FrameInput{.right = true});
    latch.press(Button::Shoot);
    latch.releaseAll();
    EXPECT_EQ(latch.consume(), FrameInput{.shoot = true});
    EXPECT_EQ(latch.consume(), FrameInput{});
}

TEST(InputLatchTest, RecordedSessionReplaysTheSameFrames) {
    InputLatch latch;
    InputRecorder recorder;
    std::vector<FrameInput> applied;
    auto step = [&] {
        applied.push_back(latch.consume());
        recorder.record(applied.back());
    };
    latch.press(Button::Right);
    step();
    step();
    latch.press(Button::Jump);
    latch.release(Button::Jump); // a tap shorter than a frame
    step();
    step();
    latch.release(Button::Right);
    step();

    EXPECT_EQ(recorder.script(), InputScript::fromFrames(applied));
    EXPECT_EQ(writeInputScript(recorder.script()), "2 right\n1 right jump\n1 right\n1\n");
}

} // namespace
} // namespace ledge::host
