#pragma once
// The window's loop: events, the file watch, the logic at a fixed 60 steps per second, drawing.
//
//   F11 full screen · P / Escape / pad Start pause · F10 one frame while paused · F3 debug layer
//   Tab / F2 tuning panel (TuningPanel.h) · closing the window quits
//   (R and pad Back, restart from the last checkpoint, are an input like the others: recorded and
//   replayed)
//
// A level that fails to load shows its message in the window; when a reload of the watched file
// fails the old level keeps running under the message. Doors load the map's next level, also while
// a script plays (--input), so a recording that went through doors replays the same way; the
// script's frames count on across levels.
#include "DesktopAudio.h"
#include "PlayOptions.h"
#include "PlayedLevel.h"
#include "SdlControls.h"
#include "TuningPanel.h"
#include "Window.h"
#include "files/OutputFiles.h"
#include "host/FixedStepClock.h"
#include "host/InputCursor.h"
#include "host/InputRecorder.h"
#include "host/InputScript.h"
#include "host/ScriptActions.h"
#include "host/LiveInput.h"
#include "host/Menus.h"
#include "host/ProgressFile.h"
#include "host/SoundObserver.h"
#include "render/Image.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;

namespace ledge::play {

class Game {
  public:
    // `outputs` holds --record and --screenshot, claimed against the command line's inputs; the
    // files of every level played are added to its inputs. Throws files::OutputError when an
    // output is a file of the first level.
    Game(const PlayOptions& options, Window& window, files::OutputFiles outputs);
    // Runs until the window closes (or the requested frames are done); returns the exit status:
    // non-zero when a level error is still shown or an output file cannot be written.
    int run();

  private:
    void handleEvent(const SDL_Event& event);
    void handleCommandKey(int scancode, unsigned modifiers = 0);
    void toggleTuning();
    void pick(int x, int y);
    void saveTuning();
    void takePanelRequests();
    void stepFrame();
    void followDoors();
    void watchFile(double now);
    bool load(const LevelSource& source);
    void drawFrame();
    void waitForNextFrame();
    int finish();
    // The menus (GameMenus.cpp).
    void openMenus();
    bool handleMenuKey(int scancode);
    void handleMenu(const host::MenuRequest& request);
    void showTitle();
    void playBuiltin(std::size_t index);
    void levelFinished(bool leadsOn);
    void saveProgress();
    // Where `source` is in the menus' list of levels (built-in levels only).
    std::optional<std::size_t> listIndex(const LevelSource& source) const;

    PlayOptions options_;
    files::OutputFiles outputs_; // --record and --screenshot, never a file of a level played
    Window& window_;
    host::LiveInput input_;
    SdlControls controls_;
    host::FixedStepClock clock_;
    host::FrameDeadline deadline_;
    host::InputRecorder recorder_;
    std::optional<host::InputScript> script_;
    std::optional<host::InputCursor> cursor_;
    std::optional<host::ScriptActions> actions_; // the script's calls and sets, bound to level_
    std::int64_t framesStepped_ = 0;

    LevelSource source_;
    std::unique_ptr<PlayedLevel> level_;
    std::string error_; // shown while not empty
    std::vector<FileStamp> seen_; // the watched files as last seen
    double nextWatch_ = 0.0;
    int doorsSeen_ = 0;

    std::optional<host::SoundObserver> observer_; // listens to level_'s scene
    DesktopAudio audio_;
    std::optional<host::ProgressFile> progressFile_; // none: progress is not kept
    host::Menus menus_;

    render::Framebuffer frame_;
    bool paused_ = false; // the tuning panel's plain pause (the player's pause is the menu)
    bool stepOnce_ = false; // while paused: step one frame
    std::optional<host::Tuning> tuning_;
    std::unique_ptr<TuningPanel> panel_; // made the first time it is shown
    bool debug_ = false;
    bool quit_ = false;
};

} // namespace ledge::play
