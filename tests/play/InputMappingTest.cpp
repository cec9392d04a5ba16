/*
 * Tests the path from raw input to the buttons of one frame. Key codes and pad buttons map to a
 * game button or to nothing, and stick or touch positions become a set of directions. LiveInput
 * then merges what several sources hold, and consume() hands out the result once per frame. The
 * order of hold, release and consume calls matters, because a press must survive until a frame has
 * seen it.
 */
#include "host/InputMapping.h"
#include "host/LiveInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace ledge::host {
namespace {

// Joins the set directions in a fixed order, vertical first, so a diagonal reads "upright" or
// "downleft". Opposite directions set together would show up as a name that no case expects.
std::string name(const Directions& d) {
    std::string s;
    if (d.up) s += "up";
    if (d.down) s += "down";
    if (d.left) s += "left";
    if (d.right) s += "right";
    return s.empty() ? "none" : s;
}

// Codes are matched exactly, including upper and lower case: "KeyA" is a button and "keya" is not.
// Unknown and empty codes give no value instead of a default button.
TEST(InputMappingTest, KeysMeanTheSameOnEveryFrontEnd) {
    const std::pair<const char*, std::optional<Button>> cases[] = {
        {"ArrowLeft", Button::Left}, {"KeyA", Button::Left},   {"ArrowUp", Button::Up},
        {"KeyS", Button::Down},      {"Space", Button::Jump},  {"KeyZ", Button::Jump},
        {"KeyX", Button::Dash},      {"ShiftLeft", Button::Dash}, {"KeyC", Button::Roar},
        {"KeyV", Button::Shoot},     {"KeyP", std::nullopt},   {"KeyR", Button::Restart},
        {"F11", std::nullopt},       {"", std::nullopt},       {"keya", std::nullopt},
    };
    for (const auto& [code, button] : cases) EXPECT_EQ(buttonForKey(code), button) << code;
    EXPECT_EQ(buttonForPadButton(PadButton::South), Button::Jump);
    EXPECT_EQ(buttonForPadButton(PadButton::DpadLeft), Button::Left);
    EXPECT_EQ(buttonForPadButton(PadButton::Back), Button::Restart);
    EXPECT_EQ(buttonForPadButton(PadButton::Start), std::nullopt); // pause belongs to the front end
}

TEST(InputMappingTest, DeflectionsPickTheNearestOfEightDirections) {
    const struct {
        float degrees;
        const char* expected;
    } cases[] = {
        {0, "right"},       {44, "upright"}, {46, "upright"}, {90, "up"},     {135, "upleft"},
        {180, "left"},      {225, "downleft"}, {270, "down"}, {315, "downright"},
        {22.4f, "right"},   {22.6f, "upright"}, {67.4f, "upright"}, {67.6f, "up"},
    };
    for (const auto& c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        EXPECT_EQ(name(directionsOf(std::cos(a), std::sin(a), 0.3f)), c.expected) << c.degrees;
    }
    // The deflection is about 0.28 long, just under the limit of 0.3.
    EXPECT_EQ(name(directionsOf(0.2f, 0.2f, 0.3f)), "none");  // inside the dead zone
    // Full deflection on one axis does not count when the other is not a number.
    EXPECT_EQ(name(directionsOf(NAN, 1.0f, 0.3f)), "none");
    // Screen y grows downward: a finger above the pad's centre steers up.
    EXPECT_EQ(name(touchPadDirections(100, 60, 100, 100, 50)), "up");
    EXPECT_EQ(name(touchPadDirections(140, 140, 100, 100, 50)), "downright");
    // The finger is about 3.6 away from the centre of a pad with radius 50, too little to steer.
    EXPECT_EQ(name(touchPadDirections(103, 98, 100, 100, 50)), "none");
    EXPECT_EQ(name(touchPadDirections(300, 100, 100, 100, 50)), "right"); // a captured finger off the pad
    // With a radius of 0 there is nothing to measure the offset against, so even a distant finger
    // gives no direction.
    EXPECT_EQ(name(touchPadDirections(300, 100, 100, 100, 0)), "none");
}

// Holds are kept per source and are not counted: source 2 presses twice through key repeat, and
// one release still frees the button.
TEST(LiveInputTest, AButtonStaysHeldWhileAnySourceHoldsIt) {
    LiveInput input;
    input.hold(1, Button::Left); // arrow
    input.hold(2, Button::Left); // A
    EXPECT_TRUE(input.consume().left);
    input.letGo(1, Button::Left);
    EXPECT_TRUE(input.consume().left) << "the other key still holds it";
    input.hold(2, Button::Left); // key repeat
    input.letGo(2, Button::Left);
    EXPECT_FALSE(input.consume().left);
    input.letGo(2, Button::Left); // a release nobody held changes nothing
    EXPECT_FALSE(input.consume().left);
}

// The press and its release both happen before the first consume(), which must still report the
// jump. The second consume() clears it, so a tap lasts exactly one frame.
TEST(LiveInputTest, ATapBetweenTwoFramesIsNotLost) {
    LiveInput input;
    input.hold(LiveInput::kTouchSources + 7, Button::Jump);
    input.letGoAll(LiveInput::kTouchSources + 7);
    EXPECT_TRUE(input.consume().jump);
    EXPECT_FALSE(input.consume().jump);
    // A second source pressing while the first holds is not a new press: no gap appears.
    input.hold(1, Button::Dash);
    EXPECT_TRUE(input.consume().dash);
    input.hold(2, Button::Dash);
    // The source that pressed first lets go, and the button stays down through the second one.
    input.letGo(1, Button::Dash);
    EXPECT_TRUE(input.consume().dash);
    EXPECT_TRUE(input.consume().dash);
}

TEST(LiveInputTest, AFingerSlidingOnThePadChangesDirectionsWithoutOverlap) {
    LiveInput input;
    const LiveInput::Source finger = LiveInput::kTouchSources + 1;
    input.setDirections(finger, {.left = true});
    input.hold(LiveInput::kKeySources + 5, Button::Jump); // jump held at the same time
    FrameInput f = input.consume();
    EXPECT_TRUE(f.left && f.jump && !f.right);
    // Replaces all directions of this source at once, so left is gone without an explicit release.
    // It does not linger as a tap either, because a frame has already seen it. Jump belongs to
    // another source and stays held.
    input.setDirections(finger, {.right = true, .up = true});
    f = input.consume();
    EXPECT_TRUE(f.right && f.up && !f.left && f.jump);
    input.setDirections(finger, {});
    f = input.consume();
    EXPECT_TRUE(!f.right && !f.up && f.jump);
    input.releaseAll(); // focus lost
    // Both views have to be empty: what is held now and what the next frame would get.
    EXPECT_EQ(input.held(), FrameInput{});
    EXPECT_EQ(input.consume(), FrameInput{});
}

} // namespace
} // namespace ledge::host
