#pragma once
// The game in the page: the level being played, the live input, the 60 Hz logic clock, drawing.
// The page calls frame() from its animation loop; keys and touches arrive through LiveInput.
#include "content/Level.h"
#include "host/FixedStepClock.h"
#include "host/InputCursor.h"
#include "host/InputScript.h"
#include "host/LiveInput.h"
#include "host/LiveRun.h"
#include "host/Menus.h"
#include "host/ScriptActions.h"
#include "host/SoundObserver.h"
#include "render/Image.h"
#include "render/SceneRenderer.h"
#include "WebAudio.h"
#include "WebPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ledge::web {

class WebGame {
  public:
    // Loads the built-in level `name` and plays it; with no name, opens on the title (the menus:
    // host/Menus.h). A failure shows its message instead of the game.
    explicit WebGame(const std::string& name);

    // One animation frame: runs the logic steps that are due (or, while replaying, a fixed number)
    // and draws. `nowMs` is the animation frame's timestamp
    // (performance.now()'s clock).
    void frame(double nowMs);

    host::LiveInput& input() { return input_; }
    // The pause control (P, Escape, the page's button): the pause menu, or back from a menu.
    void togglePause();
    // A command key of the menus (Enter, Backspace); false when it means nothing now.
    bool menuKey(host::MenuKey key);
    // A tap at (x, y) in view pixels: a menu's row.
    void tap(int x, int y);
    WebAudio& audio() { return audio_; }
    void toggleDebug() { debug_ = !debug_; }
    // Plays `script` (the level's demo script when empty) from a fresh load of the level,
    // `stepsPerFrame` logic frames per animation frame (0: in real time), then pauses. Returns the
    // script's frame count, or -1 when it cannot be read (the message is shown).
    std::int64_t replay(const std::string& script, int stepsPerFrame);
    // The state the page and its tests read, as JSON: frame, level, player x, y and state, trace hash...
    const std::string& stateJson();

  private:
    struct Played {
        content::Level level;
        render::SceneRenderer renderer;
        host::LiveRun run;
        host::SoundObserver observer; // hears each step from outside the game
        explicit Played(content::Level l)
            : level(std::move(l)), renderer(level), run(*level.scene), observer(*level.scene) {}
    };

    bool load(const std::string& name, std::shared_ptr<content::FileSource> files, const std::string& path);
    void step();
    void followDoors();
    void setError(std::string text);
    void handleMenu(const host::MenuRequest& request);
    void showTitle();
    void saveProgress();

    std::unique_ptr<Played> played_;
    std::string levelName_;
    std::string error_;
    host::LiveInput input_;
    host::FixedStepClock clock_;
    WebHostPage hostPage_;
    render::Framebuffer frame_;
    int doorsSeen_ = 0;
    bool paused_ = false; // a replay's end (the player's pause is the menu)
    host::Menus menus_;
    WebAudio audio_;
    bool debug_ = false;

    std::optional<host::InputScript> script_;
    std::optional<host::InputCursor> cursor_;
    std::optional<host::ScriptActions> actions_; // the replay's calls and sets, bound to played_
    int stepsPerFrame_ = 0;
    bool replayDone_ = false;

    std::string state_;
};

} // namespace ledge::web
