// The window's controller and keyboard handling, fed by SDL itself: a virtual game controller
// (SDL's own, no device needed) and pushed key events.
#include "SdlControls.h"

#include "host/LiveInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace ledge::play {
namespace {

class SdlControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a focused window SDL drops a controller's input unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // Hands every pending event to the controls; returns what the next logic frame sees.
    host::FrameInput pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) controls.handle(event);
        return input.consume();
    }

    host::LiveInput input;
    SdlControls controls{input};
};

TEST_F(SdlControlsTest, AVirtualControllerJumpsDashesAndSteersInEightDirections) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump(); // the controller arrives and is opened
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    EXPECT_TRUE(pump().jump);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickUpdate();
    host::FrameInput f = pump();
    EXPECT_TRUE(f.dash && !f.jump);

    // Up and to the right on the left stick (SDL's y grows downward).
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 25000);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -25000);
    SDL_JoystickUpdate();
    f = pump();
    EXPECT_TRUE(f.right && f.up && !f.left && !f.down);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000); // inside the dead zone
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickUpdate();
    f = pump();
    EXPECT_FALSE(f.right || f.up);

    // Unplugged while dash is held: nothing stays held.
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(input.held(), host::FrameInput{});
}

TEST_F(SdlControlsTest, KeysFromEventsHoldButtonsAndBothMovementKeysCount) {
    auto key = [](Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    key(SDL_KEYUP, SDL_SCANCODE_SPACE); // a tap inside one frame
    host::FrameInput f = pump();
    EXPECT_TRUE(f.left && f.jump);
    key(SDL_KEYUP, SDL_SCANCODE_LEFT);
    f = pump();
    EXPECT_TRUE(f.left && !f.jump) << "A still holds left";
    key(SDL_KEYUP, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_P); // the window's own key, not a game button
    EXPECT_EQ(pump(), host::FrameInput{});
}

} // namespace
} // namespace ledge::play
