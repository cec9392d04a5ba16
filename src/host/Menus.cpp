/*
 * Turns keys, held buttons and taps into menu moves, and returns a MenuRequest when the caller has
 * to act. Choosing a row ends in activate(), which takes an entry of the list choices() builds for
 * the current screen; page() draws from that same list, so a row index means the same entry
 * everywhere. Changed settings and finished levels go into progress_ and raise a flag that
 * takeSaveRequest() reads and clears. previous_ and mask_ keep a button held across a change of
 * screen from acting a second time.
 */
#include "host/Menus.h"

#include <algorithm>

namespace ledge::host {

// level counts only for Action::Level, where it indexes levels_ and titles_.
struct Menus::Choice {
    enum class Action { Play, Sound, Music, Volume, Quit, Level, Resume, RestartFromCheckpoint, RestartLevel, Title };
    Action action;
    std::size_t level = 0;
};

namespace {

using Action = MenuRequest::Kind;

// Used as the previous frame's input: with every button already down, none can look newly pressed
// until it has been let go.
FrameInput everythingHeld() {
    FrameInput all;
    for (const Button b : kAllButtons) all.set(b, true);
    return all;
}

std::string deathsText(int deaths) {
    return std::to_string(deaths) + (deaths == 1 ? " death" : " deaths");
}

} // namespace

Menus::Menus(std::vector<std::string> levels, Progress progress, bool canQuit)
    : levels_(std::move(levels)), titles_(levels_), progress_(std::move(progress)), canQuit_(canQuit) {
    show(Screen::Title);
}

Menus::Menus(const std::vector<content::BuiltinLevel>& levels, Progress progress, bool canQuit)
    : progress_(std::move(progress)), canQuit_(canQuit) {
    for (const content::BuiltinLevel& level : levels) {
        levels_.push_back(level.name);
        // One title is pushed per name, so the same index fits both lists.
        titles_.push_back(level.title.empty() ? level.name : level.title);
    }
    show(Screen::Title);
}

// Clears the flag as it reads it, so several changes between two calls lead to one save.
bool Menus::takeSaveRequest() {
    const bool requested = saveRequested_;
    saveRequested_ = false;
    return requested;
}

void Menus::show(Screen screen) {
    screen_ = screen;
    selected_ = 0;
    // Buttons already down (the one that opened this screen) count only once let go and pressed again.
    previous_ = everythingHeld();
    if (screen == Screen::Levels) {
        // The first level not yet finished, or the last one open.
        for (std::size_t i = 0; i < levels_.size() && isUnlocked(progress_, levels_, i); ++i) {
            // Set before the finished test, so the cursor also ends up right when the loop runs
            // out without a break: with three levels, all open and finished, it stops at 2.
            selected_ = static_cast<int>(i);
            if (!progress_.finished(levels_[i])) break;
        }
    }
}

// The order here is the order of the rows on screen. Playing gives an empty list, which leaves
// nothing to select or activate.
std::vector<Menus::Choice> Menus::choices() const {
    using A = Choice::Action;
    std::vector<Choice> list;
    switch (screen_) {
    case Screen::Title:
        list = {{A::Play}, {A::Sound}, {A::Music}, {A::Volume}};
        // Comes last, so the rows above keep their indices with or without it.
        if (canQuit_) list.push_back({A::Quit});
        break;
    case Screen::Levels:
        for (std::size_t i = 0; i < levels_.size(); ++i) list.push_back({A::Level, i});
        break;
    case Screen::Paused:
        list = {{A::Resume}, {A::RestartFromCheckpoint}, {A::RestartLevel}, {A::Sound}, {A::Title}};
        break;
    case Screen::End: list = {{A::Title}}; break;
    case Screen::Playing: break;
    }
    return list;
}

// step is 0 for a confirm or a tap, -1 for Left and 1 for Right. Only the settings rows react to a
// nonzero step; the others need a confirm.
MenuRequest Menus::activate(const Choice& choice, int step) {
    using A = Choice::Action;
    SoundSettings& s = progress_.settings;
    switch (choice.action) {
    case A::Play:
        if (step == 0) show(Screen::Levels);
        return {};
    case A::Sound:
        s.sound = !s.sound;
        saveRequested_ = true;
        return {};
    case A::Music:
        s.music = !s.music;
        saveRequested_ = true;
        return {};
    // At kMaxVolume a confirm goes to 0, while Right stays at the maximum.
    case A::Volume:
        // Confirm steps up and wraps, so a single button reaches every volume.
        s.volume = step == 0 ? (s.volume + 1) % (SoundSettings::kMaxVolume + 1)
                             : std::clamp(s.volume + step, 0, SoundSettings::kMaxVolume);
        saveRequested_ = true;
        return {};
    case A::Quit: return step == 0 ? MenuRequest{Action::Quit} : MenuRequest{};
    case A::Level:
        if (step != 0 || !isUnlocked(progress_, levels_, choice.level)) return {};
        // The buttons down at this moment are withheld by playInput() until let go, so the jump
        // that picks a level does not also make a jump in it. previous_ may still be
        // everythingHeld() here; playInput() drops the buttons that are not really down.
        mask_ = previous_;
        playing(choice.level, false);
        return {Action::Play, choice.level};
    case A::Resume:
    case A::RestartFromCheckpoint:
    case A::RestartLevel:
        if (step != 0) return {};
        mask_ = previous_;
        // Set directly and not through playing(), so the current level and the running totals
        // survive a resume or restart.
        screen_ = Screen::Playing;
        return {choice.action == A::Resume                  ? Action::Resume
                : choice.action == A::RestartFromCheckpoint ? Action::RestartFromCheckpoint
                                                            : Action::RestartLevel};
    case A::Title:
        if (step != 0) return {};
        show(Screen::Title);
        return {Action::ShowTitle};
    }
    return {};
}

MenuRequest Menus::choose(int index) {
    const std::vector<Choice> list = choices();
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    // Must come before activate(), which may open another screen and set the cursor for it.
    selected_ = index;
    return activate(list[static_cast<std::size_t>(index)], 0);
}

MenuRequest Menus::press(MenuKey key) {
    message_.clear();
    const int count = static_cast<int>(choices().size());
    switch (key) {
    case MenuKey::Pause:
        if (screen_ == Screen::Playing) {
            show(Screen::Paused);
            return {};
        }
        // Outside play, Pause does the same as Back.
        [[fallthrough]];
    case MenuKey::Back:
        switch (screen_) {
        case Screen::Paused:
            mask_ = previous_;
            screen_ = Screen::Playing;
            return {Action::Resume};
        case Screen::Levels: show(Screen::Title); return {};
        case Screen::End: show(Screen::Title); return {Action::ShowTitle};
        case Screen::Title:
        case Screen::Playing: return {};
        }
        return {};
    case MenuKey::Up:
        // Adding count first keeps the left side of % from going negative: with 4 rows, going up
        // from row 0 gives (0 + 4 - 1) % 4 = 3.
        if (count > 0) selected_ = (selected_ + count - 1) % count;
        return {};
    case MenuKey::Down:
        if (count > 0) selected_ = (selected_ + 1) % count;
        return {};
    case MenuKey::Left:
    case MenuKey::Right: {
        const std::vector<Choice> list = choices();
        if (selected_ < 0 || selected_ >= count) return {};
        return activate(list[static_cast<std::size_t>(selected_)], key == MenuKey::Left ? -1 : 1);
    }
    case MenuKey::Confirm: return choose(selected_);
    }
    return {};
}

MenuRequest Menus::navigate(const FrameInput& held) {
    if (!inMenu()) return {};
    const FrameInput pressed = pressedSince(previous_, held);
    // Stored before press() runs, for two reasons: show() may replace it with everythingHeld(),
    // which a later store would undo, and mask_ is copied from it and has to include the button
    // just pressed.
    previous_ = held;
    // One press acts per call, in this order of priority. Others that begin in the same frame are
    // dropped, since previous_ already counts them as held.
    if (pressed.jump) return press(MenuKey::Confirm);
    if (pressed.dash) return press(MenuKey::Back);
    if (pressed.up) return press(MenuKey::Up);
    if (pressed.down) return press(MenuKey::Down);
    if (pressed.left) return press(MenuKey::Left);
    if (pressed.right) return press(MenuKey::Right);
    return {};
}

MenuRequest Menus::tap(int x, int y) {
    if (!inMenu()) return {};
    message_.clear();
    return choose(render::menuChoiceAt(page(), x, y));
}

void Menus::playing(std::optional<std::size_t> level, bool continuing) {
    screen_ = Screen::Playing;
    // An index beyond the list becomes no level, so finishing it records nothing in progress_.
    current_ = level && *level < levels_.size() ? level : std::nullopt;
    // Totals add up over the levels of one run, so only a run that is not continuing starts them
    // from zero.
    if (!continuing) {
        totalFrames_ = 0;
        totalDeaths_ = 0;
        totalLevels_ = 0;
    }
}

void Menus::levelFinished(std::int64_t frames, int deaths, bool last) {
    if (current_) {
        progress_.recordFinish(levels_[*current_], frames, deaths);
        saveRequested_ = true;
    }
    totalFrames_ += frames;
    totalDeaths_ += deaths;
    ++totalLevels_;
    // With 5 levels, finishing index 4 opens the end screen even if last is false. Otherwise the
    // screen is left as it was.
    if (last || (current_ && *current_ + 1 == levels_.size())) show(Screen::End);
}

// A masked button reads as up until it is really let go, which clears its mask bit. Jump held for
// two frames, released for one and pressed again comes out as up, up, up, down.
FrameInput Menus::playInput(const FrameInput& held) {
    FrameInput out = held;
    for (const Button b : kAllButtons) {
        if (!held.held(b)) mask_.set(b, false);
        else if (mask_.held(b)) out.set(b, false);
    }
    return out;
}

render::MenuPage Menus::page() const {
    using A = Choice::Action;
    render::MenuPage page;
    if (screen_ == Screen::Playing) return page;
    page.message = message_;
    page.selected = selected_;
    const SoundSettings& s = progress_.settings;
    for (const Choice& c : choices()) {
        render::MenuChoice row;
        switch (c.action) {
        case A::Play: row.label = "Play"; break;
        case A::Sound: row = {"Sound", s.sound ? "on" : "off"}; break;
        case A::Music: row = {"Music", s.music ? "on" : "off"}; break;
        case A::Volume:
            // The bar is kMaxVolume characters wide at every setting. It relies on the volume
            // lying between 0 and kMaxVolume, as a negative count would convert to a huge size.
            row = {"Volume", std::string(static_cast<std::size_t>(s.volume), '=') +
                                 std::string(static_cast<std::size_t>(SoundSettings::kMaxVolume - s.volume), '.')};
            break;
        case A::Quit: row.label = "Quit"; break;
        case A::Level: {
            const std::string& name = levels_[c.level];
            row.label = std::to_string(c.level + 1) + "  " + titles_[c.level];
            // A finished level shows its best result without the lock being looked at; a record
            // with no finishes counts as none.
            if (const LevelRecord* r = progress_.find(name); r && r->finishes > 0)
                row.detail = formatFrames(r->bestFrames) + "  " + deathsText(r->bestDeaths);
            else if (!isUnlocked(progress_, levels_, c.level)) {
                row.detail = "locked";
                // Affects the drawn row only: the cursor can still stop here, and activate() does
                // its own check of the lock.
                row.enabled = false;
            } else
                row.detail = "new";
            break;
        }
        case A::Resume: row.label = "Resume"; break;
        case A::RestartFromCheckpoint: row.label = "Restart from checkpoint"; break;
        case A::RestartLevel: row.label = "Restart level"; break;
        case A::Title: row.label = "Back to title"; break;
        }
        page.choices.push_back(std::move(row));
    }
    switch (screen_) {
    case Screen::Title:
        page.title = "LEDGE";
        page.hint = "up/down choose   jump ok";
        break;
    case Screen::Levels:
        page.heading = "LEVELS";
        page.hint = "jump play   dash back";
        break;
    case Screen::Paused:
        page.heading = "PAUSED";
        page.hint = "jump ok   dash or pause resume";
        break;
    case Screen::End:
        page.title = "THE END";
        page.heading = "Every level finished";
        page.notes = {std::to_string(totalLevels_) + (totalLevels_ == 1 ? " level" : " levels") + " in " +
                          formatFrames(totalFrames_),
                      deathsText(totalDeaths_)};
        page.hint = "jump back to the title";
        break;
    case Screen::Playing: break;
    }
    return page;
}

} // namespace ledge::host
