#pragma once
// Turns SDL's keyboard and game-controller events into held buttons (see host/InputMapping.h for
// what each control means). Keys are tracked from events, never from SDL_GetKeyboardState, so
// pushed events (tests) count like real ones. Any number of controllers may come and go.
#include "host/LiveInput.h"

#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace ledge::play {

class SdlControls {
  public:
    explicit SdlControls(host::LiveInput& input) : input_(input) {}
    ~SdlControls();
    SdlControls(const SdlControls&) = delete;
    SdlControls& operator=(const SdlControls&) = delete;

    // Opens the controllers already plugged in.
    void openControllers();
    // Feeds one event; returns true when the event was a game control.
    bool handle(const SDL_Event& event);

  private:
    void addController(int deviceIndex);
    void removeController(int instanceId);
    void stick(int instanceId, int axis, int value);
    void trigger(int instanceId, int axis, int value);

    host::LiveInput& input_;
    std::vector<_SDL_GameController*> controllers_;
    struct Stick {
        int instanceId;
        float x = 0.0f;
        float y = 0.0f;
    };
    std::vector<Stick> sticks_;
};

// The browser's KeyboardEvent.code name of an SDL scancode, for the keys the game binds; empty
// for the others.
std::string_view keyCodeName(int scancode);

} // namespace ledge::play
