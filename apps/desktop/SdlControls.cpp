/*
 * Translates SDL key, button, stick and trigger events into holds and releases on one shared
 * LiveInput. A hold is filed under a source number computed from the device and the control, and
 * the release computes the same number again, so neither side has to remember what is pressed.
 * Sticks are the exception: an axis event brings one coordinate, so the last x and y are kept per
 * controller. Unplugging a controller releases its whole block of sources and drops its stick
 * state.
 */
#include "SdlControls.h"

#include "host/InputMapping.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <optional>

namespace ledge::play {
namespace {

using host::Button;
using host::LiveInput;
using host::PadButton;

// Each controller gets 64 source numbers: its buttons, then its stick and its two triggers.
constexpr LiveInput::Source kPerController = 64;
// Button slots are SDL's own button numbers, of which the highest mapped one is 14 (d-pad right),
// so 40 and up stay clear of them. The right trigger takes 42, still below 64.
constexpr LiveInput::Source kStickSlot = 40;
constexpr LiveInput::Source kTriggerSlot = 41;
constexpr float kTriggerThreshold = 0.5f;

// Instance 2 with slot 40 gives kPadSources + 2 * 64 + 40, that is kPadSources + 168. A slot of 64
// or more would run into the next controller's block.
LiveInput::Source padSource(int instanceId, LiveInput::Source slot) {
    return LiveInput::kPadSources + static_cast<LiveInput::Source>(instanceId) * kPerController + slot;
}

std::optional<PadButton> padButtonOf(int sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
    }
}

// SDL's axes run from -32768 to 32767, so a full negative push divides to slightly less than -1
// and needs the clamp.
float axisFraction(int value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

} // namespace

std::string_view keyCodeName(int scancode) {
    static constexpr std::array<std::string_view, 26> kLetters{
        "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
        "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
    // SDL numbers the letter scancodes without gaps from A to Z, so the difference is the table
    // index: C is 2 past A and gives "KeyC". Scancodes name key positions, as the browser's codes
    // do, so the keyboard layout does not matter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return kLetters[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)];
    switch (scancode) {
    case SDL_SCANCODE_LEFT: return "ArrowLeft";
    case SDL_SCANCODE_RIGHT: return "ArrowRight";
    case SDL_SCANCODE_UP: return "ArrowUp";
    case SDL_SCANCODE_DOWN: return "ArrowDown";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_LSHIFT: return "ShiftLeft";
    case SDL_SCANCODE_RSHIFT: return "ShiftRight";
    case SDL_SCANCODE_KP_0: return "Numpad0";
    default: return {};
    }
}

SdlControls::~SdlControls() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

void SdlControls::openControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) addController(i);
}

void SdlControls::addController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index shifts as devices come and go, while the instance id stays with the device
    // until it is unplugged. SDL also reports controllers present at startup as added, so one that
    // openControllers() has opened can arrive here again and must not be listed twice.
    const int instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instanceId) return;
    // A controller that cannot be opened is simply not used.
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void SdlControls::removeController(int instanceId) {
    // A control held while the controller is unplugged may get no release event, so all 64 slots
    // are let go here, before the early return for a controller that was not opened.
    for (LiveInput::Source slot = 0; slot < kPerController; ++slot) input_.letGoAll(padSource(instanceId, slot));
    std::erase_if(sticks_, [&](const Stick& s) { return s.instanceId == instanceId; });
    const auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instanceId;
    });
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(*it);
    controllers_.erase(it);
}

void SdlControls::stick(int instanceId, int axis, int value) {
    auto it = std::find_if(sticks_.begin(), sticks_.end(), [&](const Stick& s) { return s.instanceId == instanceId; });
    // The first motion creates the entry at rest. Later events change one axis and reuse the
    // other: x at 32767 followed by y at -32767 ends at (1, 1), a diagonal.
    if (it == sticks_.end()) it = sticks_.insert(sticks_.end(), Stick{instanceId});
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) it->x = axisFraction(value);
    else it->y = -axisFraction(value); // SDL's y grows downward
    input_.setDirections(padSource(instanceId, kStickSlot), host::directionsOf(it->x, it->y, host::kStickDeadZone));
}

void SdlControls::trigger(int instanceId, int axis, int value) {
    const LiveInput::Source source = padSource(instanceId, kTriggerSlot + (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1));
    // Above half travel counts as pressed: 16384 holds Dash, 16383 lets it go. Either trigger has
    // its own source, and the call is repeated with each motion event.
    if (axisFraction(value) > kTriggerThreshold) input_.hold(source, Button::Dash);
    else input_.letGo(source, Button::Dash);
}

bool SdlControls::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::optional<Button> button = host::buttonForKey(keyCodeName(event.key.keysym.scancode));
        if (!button) return false;
        // Auto-repeat sends further key-down events, so hold() can run many times with one source
        // before the single letGo().
        const auto source = LiveInput::kKeySources + static_cast<LiveInput::Source>(event.key.keysym.scancode);
        if (event.type == SDL_KEYDOWN) input_.hold(source, *button);
        else input_.letGo(source, *button);
        return true;
    }
    // SDL fills `which` with a device index when a controller is added but with an instance id
    // when it is removed, hence the different parameters of the two methods.
    case SDL_CONTROLLERDEVICEADDED: addController(event.cdevice.which); return false;
    case SDL_CONTROLLERDEVICEREMOVED: removeController(event.cdevice.which); return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const std::optional<PadButton> pad = padButtonOf(event.cbutton.button);
        const std::optional<Button> button = pad ? host::buttonForPadButton(*pad) : std::nullopt;
        if (!button) return false;
        const LiveInput::Source source = padSource(event.cbutton.which, event.cbutton.button);
        if (event.type == SDL_CONTROLLERBUTTONDOWN) input_.hold(source, *button);
        else input_.letGo(source, *button);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY: stick(event.caxis.which, event.caxis.axis, event.caxis.value); return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: trigger(event.caxis.which, event.caxis.axis, event.caxis.value); return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace ledge::play
