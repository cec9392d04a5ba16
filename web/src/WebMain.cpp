// The browser front end: the page loads ledge.js, which runs main() with the level named in the
// page's address (?level=NAME; none: the title). Keys come through emscripten's html5 callbacks;
// the touch controls are the page's (ledge-page.js), which calls the exported functions below.
#include "WebGame.h"
#include "host/InputMapping.h"
#include "host/LiveInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using ledge::host::Button;
using ledge::host::LiveInput;

std::unique_ptr<ledge::web::WebGame> game;

// `time` is the animation frame's timestamp: the moment the display's frame began, the same for
// every callback of that frame, so it does not carry how late this callback happens to run.
EM_BOOL frame(double time, void*) {
    game->frame(time);
    return EM_TRUE;
}

// Keys the page keeps for itself (pause, debug layer).
bool commandKey(const std::string& code) {
    if (code == "KeyP" || code == "Escape") game->togglePause();
    else if (code == "F3") game->toggleDebug();
    else if (code == "Enter" || code == "NumpadEnter") return game->menuKey(ledge::host::MenuKey::Confirm);
    else if (code == "Backspace") return game->menuKey(ledge::host::MenuKey::Back);
    else return false;
    return true;
}

LiveInput::Source keySource(const char* code) {
    // The key's name identifies it; a short hash keeps the number inside the key range.
    LiveInput::Source h = 2166136261u;
    for (const char* c = code; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
    return LiveInput::kKeySources + (h & 0x0FFF'FFFF);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::optional<Button> button = ledge::host::buttonForKey(e->code);
    if (button) {
        if (type == EMSCRIPTEN_EVENT_KEYDOWN) game->input().hold(keySource(e->code), *button);
        else game->input().letGo(keySource(e->code), *button);
        return EM_TRUE; // no scrolling with the arrows and Space
    }
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) return commandKey(e->code) ? EM_TRUE : EM_FALSE;
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // Keys and fingers released while the page has no focus never reach it.
    game->input().releaseAll();
    return EM_FALSE;
}

// The page's restart control is a source of its own, apart from keys and fingers.
constexpr LiveInput::Source kRestartControl = 0x3000'0000; // past the key, pad and touch ranges

LiveInput::Source touchSource(int pointerId) {
    return LiveInput::kTouchSources + (static_cast<LiveInput::Source>(pointerId) & 0x0FFF'FFFF);
}

} // namespace

extern "C" {

// A finger on a touch button (`button`: the host::Button number) goes down or up.
EMSCRIPTEN_KEEPALIVE void ledge_touch_button(int pointerId, int button, int down) {
    if (!game || button < 0 || button >= static_cast<int>(ledge::host::kAllButtons.size())) return;
    const Button b = ledge::host::kAllButtons[static_cast<std::size_t>(button)];
    if (down) game->input().hold(touchSource(pointerId), b);
    else game->input().letGo(touchSource(pointerId), b);
}

// A finger on the direction pad at (x, y); the pad's centre and radius in the same page pixels.
EMSCRIPTEN_KEEPALIVE void ledge_touch_pad(int pointerId, float x, float y, float centreX, float centreY, float radius) {
    if (!game) return;
    game->input().setDirections(touchSource(pointerId), ledge::host::touchPadDirections(x, y, centreX, centreY, radius));
}

// A finger lifts (or its touch is cancelled): it lets go of whatever it held.
EMSCRIPTEN_KEEPALIVE void ledge_touch_lift(int pointerId) {
    if (game) game->input().letGoAll(touchSource(pointerId));
}

EMSCRIPTEN_KEEPALIVE void ledge_release_all() {
    if (game) game->input().releaseAll();
}

// The pause control: the pause menu while playing; in a menu, back (from the pause menu: resume).
EMSCRIPTEN_KEEPALIVE void ledge_toggle_pause() {
    if (game) game->togglePause();
}

// A tap on the game's picture at (x, y) in view pixels (0..319, 0..179): a menu's row.
EMSCRIPTEN_KEEPALIVE void ledge_menu_tap(int x, int y) {
    if (game) game->tap(x, y);
}

// The page made its audio context in a touch or key handler: sounds can be made now.
EMSCRIPTEN_KEEPALIVE void ledge_audio_unlocked() {
    if (game) game->audio().unlocked();
}

// The page's restart control: a tap of the Restart button, so it is recorded like any input.
EMSCRIPTEN_KEEPALIVE void ledge_restart() {
    if (!game) return;
    game->input().hold(kRestartControl, Button::Restart);
    game->input().letGo(kRestartControl, Button::Restart);
}

// Replays an input script ("" for the level's demo) from a fresh load; see WebGame::replay.
EMSCRIPTEN_KEEPALIVE double ledge_replay(const char* script, int stepsPerFrame) {
    return game ? static_cast<double>(game->replay(script ? script : "", stepsPerFrame)) : -1.0;
}

// The page's state object as JSON (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* ledge_state() { return game ? game->stateJson().c_str() : "{}"; }

} // extern "C"

int main(int argc, char** argv) {
    game = std::make_unique<ledge::web::WebGame>(argc > 1 ? argv[1] : "");
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    // The browser's display rate drives frame(); the logic keeps its own 60 Hz clock.
    emscripten_request_animation_frame_loop(frame, nullptr);
    return 0;
}
