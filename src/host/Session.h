#pragma once

#include "host/FrameInput.h"
#include "host/InputCursor.h"
#include "host/InputScript.h"
#include "platform/Ref.h"

#include <cstdint>
#include <functional>

namespace ledge {
class GameObject;
class GameManager;
class Player;
class Scene;
} // namespace ledge

namespace ledge::host {

// Plays a scene frame by frame from an input script, as the touch controls would drive it: before
// each frame it writes the player's HorizontalInput, VerticalInput, Shoot, Roar and Leap and sets
// the scene's buttons "Jump" and "Dash" (held, and pressed when not held the frame before), then
// steps the scene and clears the presses. Frames past the end of the script hold nothing.
//
// It also keeps the tallies a run summary needs: deaths (the game manager's count), doors reached
// ("Next Level" lines) and checkpoints taken (each change of the game manager's spawn point).
class Session {
  public:
    // Both must outlive the session. The scene's objects must have been created (a loaded level).
    Session(Scene& scene, const InputScript& script);

    // Feeds the input of the next frame and steps the scene once. The script's taps press their
    // buttons in their frames; its calls and sets go to the handler first (ignored without one).
    void step();
    void onScriptEvent(std::function<void(const ScriptEvent&)> handler) { onEvent_ = std::move(handler); }

    // Frames stepped so far; the frame last stepped is frame() - 1.
    std::int64_t frame() const { return frame_; }
    // What was held in the frame last stepped (nothing before the first).
    const FrameInput& lastInput() const { return previous_; }
    // The player the inputs go to, or nullptr when the scene has none.
    Player* player();

    int deaths() const { return deaths_; }
    int doorsReached() const { return doors_; }
    int checkpointsTaken() const { return checkpoints_; }

  private:
    void feed(const FrameInput& held, const FrameInput& pressed);
    void tally();

    Scene& scene_;
    InputCursor cursor_;
    FrameInput previous_;
    std::int64_t frame_ = 0;
    Ref<Player> player_;
    std::size_t playerSearchObjectCount_ = 0;
    bool playerSearched_ = false;
    std::size_t logSeen_ = 0;
    const GameObject* spawnPoint_ = nullptr;
    Ref<GameManager> manager_;
    int managerDeaths_ = 0;
    int deaths_ = 0;
    int doors_ = 0;
    int checkpoints_ = 0;
    std::function<void(const ScriptEvent&)> onEvent_;
};

} // namespace ledge::host
