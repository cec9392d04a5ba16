#pragma once
// The screens around the game, shared by the desktop window and the page: the title, the level
// list, the pause menu and the end screen, with the player's progress and sound settings. It only
// decides; the front end loads levels, steps them and draws, and does what a MenuRequest asks.
// Nothing here touches a scene, so the game plays exactly as without menus.
//
//   title     Play · Sound · Music · Volume · Quit (desktop)
//   levels    one row per level: its name, and its best time and fewest deaths once finished; a
//             level is locked until the one before it is finished
//   paused    Resume · Restart from checkpoint · Restart level · Sound · Back to title
//   end       the totals of the levels played since the list, then back to the title
//
// Every screen is driven by the game's own controls (up/down choose, left/right change a value,
// jump confirms, dash goes back), so keys, a pad and the touch pad work alike; a tap on a row
// chooses it, and the pause control (Escape, P, the pad's Start, the page's button) pauses,
// resumes and goes back.
#include "content/LevelBuiltin.h"
#include "host/FrameInput.h"
#include "host/Music.h"
#include "host/Progress.h"
#include "render/MenuPage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ledge::host {

enum class Screen { Title, Levels, Playing, Paused, End };

// A menu command that does not come from the game's buttons (Enter, Escape, the pad's Start).
enum class MenuKey { Up, Down, Left, Right, Confirm, Back, Pause };

struct MenuRequest {
    enum class Kind {
        None,
        Play,                  // load levels()[level] and play it
        Resume,                // go on playing
        RestartFromCheckpoint, // press the game's restart (the player dies and glides back)
        RestartLevel,          // load the level again from its start
        ShowTitle,             // stop playing; the title shows (its first level behind it)
        Quit,                  // close the program
    };
    Kind kind = Kind::None;
    std::size_t level = 0;
    bool operator==(const MenuRequest&) const = default;
};

class Menus {
  public:
    // `levels`: the built-in levels in play order. `canQuit`: the title offers Quit.
    Menus(std::vector<std::string> levels, Progress progress, bool canQuit);
    // The same with the names a player sees (the built-in levels' titles).
    Menus(const std::vector<content::BuiltinLevel>& levels, Progress progress, bool canQuit);

    Screen screen() const { return screen_; }
    bool inMenu() const { return screen_ != Screen::Playing; }
    // The tune for the screen: the title's around the game, play's in it (paused too).
    Tune tune() const { return screen_ == Screen::Playing || screen_ == Screen::Paused ? Tune::Play : Tune::Title; }
    const std::vector<std::string>& levels() const { return levels_; }
    const Progress& progress() const { return progress_; }
    const SoundSettings& settings() const { return progress_.settings; }
    // True once after each change worth saving (a finish, a setting).
    bool takeSaveRequest();
    // A notice shown on the menus until the next command (a save that was ignored).
    void setMessage(std::string message) { message_ = std::move(message); }

    // A command key.
    MenuRequest press(MenuKey key);
    // The game's buttons as held now, once per drawn frame while a menu shows: presses choose.
    MenuRequest navigate(const FrameInput& held);
    // A tap at (x, y) in view pixels.
    MenuRequest tap(int x, int y);

    // The front end now plays `level` (an index in levels(), or none for a map of its own), from a
    // choice in the list, a door, or its command line. Totals start over unless `continuing`.
    void playing(std::optional<std::size_t> level, bool continuing);
    std::optional<std::size_t> currentLevel() const { return current_; }
    // The level being played was finished in `frames` with `deaths`. `last`: no door leads on,
    // or it is the last of the list; the end screen then shows.
    void levelFinished(std::int64_t frames, int deaths, bool last);
    // The player input of a logic frame, with the buttons held when a menu closed masked until
    // they are let go, so the jump that chose Resume does not also jump.
    FrameInput playInput(const FrameInput& held);

    // What to draw over the frame (nothing while playing).
    render::MenuPage page() const;

  private:
    struct Choice;
    std::vector<Choice> choices() const;
    MenuRequest choose(int index);
    MenuRequest activate(const Choice& choice, int step);
    void show(Screen screen);

    std::vector<std::string> levels_;
    std::vector<std::string> titles_;
    Progress progress_;
    bool canQuit_;
    Screen screen_ = Screen::Title;
    int selected_ = 0;
    std::string message_;
    bool saveRequested_ = false;
    FrameInput previous_;
    FrameInput mask_;
    std::optional<std::size_t> current_;
    std::int64_t totalFrames_ = 0;
    int totalDeaths_ = 0;
    int totalLevels_ = 0;
};

} // namespace ledge::host
