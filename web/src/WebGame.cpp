/*
 * Runs the game in the page: frame() lets an open menu read the input or runs the due logic steps,
 * then draws the scene with the menu over it and sets the tune. load() swaps in a whole new
 * Played, so level, renderer, run and observer are replaced together. Menu choices come back as
 * requests that handleMenu() carries out. During a replay cursor_ takes the place of the live
 * input in step(), and at the script's end paused_ holds the picture.
 */
#include "WebGame.h"

#include "host/Trace.h"
#include "player/Player.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

namespace ledge::web {

namespace {

// The restart from the last checkpoint is the game's restart button, pressed by the menu as a
// source of its own, so a recording replays it.
constexpr host::LiveInput::Source kMenuRestart = 0x3000'0001;

std::optional<std::size_t> listIndex(const host::Menus& menus, const std::string& name) {
    const auto& levels = menus.levels();
    const auto it = std::find(levels.begin(), levels.end(), name);
    if (it == levels.end()) return std::nullopt;
    return static_cast<std::size_t>(it - levels.begin());
}

// Runs while the members are being built. With nothing saved, read stays at its defaults; a
// problem with the saved text is logged and put in the menu, and the game still opens.
host::Menus openMenus() {
    const std::string saved = loadStoredProgress();
    host::ProgressRead read;
    if (!saved.empty()) read = host::readProgress(saved, "the saved progress");
    if (!read.problem.empty()) emscripten_log(EM_LOG_WARN, "%s", read.problem.c_str());
    host::Menus menus(content::builtinLevels(), std::move(read.progress), false);
    menus.setMessage(read.problem);
    return menus;
}

} // namespace

WebGame::WebGame(const std::string& name)
    : frame_(render::kViewWidth, render::kViewHeight, render::kBlack), menus_(openMenus()) {
    audio_.apply(menus_.settings());
    if (name.empty()) {
        showTitle();
        return;
    }
    menus_.playing(listIndex(menus_, name), false);
    load(name, nullptr, {});
}

void WebGame::showTitle() {
    // The first level, as it starts, behind the title and the list.
    if (!menus_.levels().empty()) load(menus_.levels().front(), nullptr, {});
}

void WebGame::handleMenu(const host::MenuRequest& request) {
    using Kind = host::MenuRequest::Kind;
    switch (request.kind) {
    case Kind::None:
    case Kind::Resume:
    case Kind::Quit: break;
    case Kind::Play:
        if (!load(menus_.levels()[request.level], nullptr, {})) showTitle();
        break;
    case Kind::RestartFromCheckpoint:
        input_.hold(kMenuRestart, host::Button::Restart);
        input_.letGo(kMenuRestart, host::Button::Restart);
        break;
    case Kind::RestartLevel: load(levelName_, nullptr, {}); break;
    case Kind::ShowTitle: showTitle(); break;
    }
    // The time spent in a menu is not owed to the logic.
    clock_.restart();
    saveProgress();
}

// frame() comes here through handleMenu() while a menu is open, so changed settings are heard at
// once, but localStorage is written just when the menus ask for it.
void WebGame::saveProgress() {
    audio_.apply(menus_.settings());
    if (menus_.takeSaveRequest()) storeProgress(host::writeProgress(menus_.progress()));
}

// False lets onKey() leave the key to the browser.
bool WebGame::menuKey(host::MenuKey key) {
    if (!menus_.inMenu()) return false;
    handleMenu(menus_.press(key));
    return true;
}

void WebGame::tap(int x, int y) {
    if (menus_.inMenu()) handleMenu(menus_.tap(x, y));
}

void WebGame::setError(std::string text) {
    error_ = std::move(text);
    if (!error_.empty()) emscripten_log(EM_LOG_ERROR, "%s", error_.c_str());
    showMessage(error_);
}

// The new level is built before the old one is given up, so a level that cannot be read shows its
// message and leaves the old one in place. With files, path is looked up in them; without, name is
// a built-in level.
bool WebGame::load(const std::string& name, std::shared_ptr<content::FileSource> files, const std::string& path) {
    try {
        content::Level level = files ? content::loadLevel(files, path) : content::loadBuiltinLevel(name);
        if (!level.scene) throw std::runtime_error(name + ": the level has no scene");
        auto played = std::make_unique<Played>(std::move(level));
        actions_.reset(); // bound to the level being replaced
        setHostPage(*played->level.scene, &hostPage_);
        played->level.scene->log().setSink(
            [](const Log::Line& line) { emscripten_log(EM_LOG_CONSOLE, "[%llu] %s", static_cast<unsigned long long>(line.frame), line.text.c_str()); });
        played_ = std::move(played);
        // A door's next level is named by its map file ("second.tmx"); the level is "second".
        levelName_ = files ? std::filesystem::path(path).stem().string() : played_->level.name;
        doorsSeen_ = 0;
        clock_.restart();
        setError({});
        return true;
    } catch (const std::exception& e) {
        setError(e.what());
        return false;
    }
}

void WebGame::frame(double nowMs) {
    int steps = 0;
    if (menus_.inMenu() && !cursor_) {
        handleMenu(menus_.navigate(input_.held()));
        input_.consume(); // presses made in a menu are not the game's
    }
    // A replay with stepsPerFrame_ above 0 ignores the clock and runs that many steps; otherwise
    // the clock turns the timestamp, in seconds, into steps. 1500 ms is passed as 1.5.
    if (!paused_ && played_ && (!menus_.inMenu() || cursor_)) steps = cursor_ && stepsPerFrame_ > 0 ? stepsPerFrame_ : clock_.advance(nowMs / 1000.0);
    // paused_ is tested before each step because a replay may end inside the batch: with 8 steps a
    // frame and 3 frames left in the script, the fourth call sets it and the rest are skipped.
    for (int i = 0; i < steps && played_ && !paused_; ++i) step();
    if (played_) {
        try {
            played_->renderer.render(frame_, render::SceneRenderOptions{debug_});
        } catch (const std::exception& e) {
            setError(e.what());
            // Dropping the level keeps the same failure from repeating on the next frame; the test
            // below then clears the picture.
            played_.reset();
        }
    }
    if (!played_) frame_.clear(render::kBlack);
    if (menus_.inMenu()) render::drawMenu(frame_, menus_.page());
    audio_.music(menus_.tune());
    presentFrame(frame_);
}

void WebGame::step() {
    // The live input is consumed during a replay too, then overwritten, so presses made meanwhile
    // do not pile up for later.
    host::FrameInput held = menus_.playInput(input_.consume());
    std::span<const host::ScriptEvent> events;
    if (cursor_) {
        held = cursor_->at(played_->run.frame());
        events = cursor_->eventsAt(played_->run.frame());
        if (cursor_->finished(played_->run.frame())) {
            // The replay is over: stop on its last frame so its trace hash can be read.
            cursor_.reset();
            script_.reset();
            replayDone_ = true;
            paused_ = true;
            return;
        }
    }
    played_->run.step(held, events);
    // Heard after the step, from outside: the game plays the same with sound or without.
    for (const host::Sound sound : played_->observer.observe()) audio_.play(sound);
    // Last, because a door may replace played_: nothing of the old level may be used after this
    // call.
    followDoors();
}

void WebGame::followDoors() {
    host::Session& session = played_->run.session();
    if (session.doorsReached() == doorsSeen_) return;
    // Noted before the next level is tried, so a load that fails is not tried again on the
    // following step.
    doorsSeen_ = session.doorsReached();
    // A replay plays one level to its end, as the headless runner does: doors do not lead on.
    if (cursor_) return;
    // Copied, like the files pointer below, because load() destroys the level they come from.
    const std::string next = played_->level.nextLevel;
    menus_.levelFinished(played_->run.frame(), session.deaths(), next.empty());
    saveProgress();
    if (menus_.inMenu() || next.empty()) return; // the end screen
    const std::shared_ptr<content::FileSource> files = played_->level.files;
    // With files, next is a path in them; without, a built-in name. load() has set levelName_ by
    // the time listIndex() looks it up.
    if (load(next, files, next)) menus_.playing(listIndex(menus_, levelName_), true);
}

void WebGame::togglePause() {
    if (paused_) {
        // A finished replay stays on its last frame until the control lets it go.
        paused_ = false;
    } else {
        handleMenu(menus_.press(host::MenuKey::Pause));
    }
    // No steps run while paused, so without a restart the waiting time could count as due.
    clock_.restart();
}

// The script is parsed before the level is reloaded, so an unreadable one leaves the current level
// as it was. Binding needs the fresh level and so comes after the load; the cursor is made last,
// once the script is known to fit.
std::int64_t WebGame::replay(const std::string& script, int stepsPerFrame) {
    host::InputScript parsed;
    try {
        parsed = host::parseInputScript(script.empty() ? content::builtinDemoScript(levelName_) : script,
                                        script.empty() ? levelName_ + ".demo.txt" : "script");
    } catch (const std::exception& e) {
        setError(e.what());
        return -1;
    }
    if (!load(levelName_, nullptr, {})) return -1;
    // Its calls and sets must name what the level has, as the headless runner checks them.
    try {
        actions_.emplace(played_->level);
        actions_->bind(parsed, script.empty() ? levelName_ + ".demo.txt" : "script");
    } catch (const std::exception& e) {
        actions_.reset();
        setError(e.what());
        return -1;
    }
    // Looks actions_ up at the time of the event, since load() clears it.
    played_->run.session().onScriptEvent([this](const host::ScriptEvent& e) {
        if (actions_) actions_->apply(e);
    });
    menus_.playing(listIndex(menus_, levelName_), false);
    // Stored first: the cursor is built from the member, which lasts beyond this call, unlike
    // parsed.
    script_ = std::move(parsed);
    cursor_.emplace(*script_);
    stepsPerFrame_ = stepsPerFrame;
    replayDone_ = false;
    paused_ = false;
    input_.releaseAll();
    return script_->frameCount();
}

// Builds into a member so that the returned reference, and the pointer ledge_state() gives the
// page, last until the next call. Without a player the position and state are null.
const std::string& WebGame::stateJson() {
    state_.clear();
    state_ += "{\"level\":";
    host::appendJsonString(state_, levelName_);
    state_ += ",\"frame\":" + std::to_string(played_ ? played_->run.frame() : 0);
    const Player* player = played_ ? played_->run.session().player() : nullptr;
    state_ += ",\"x\":";
    if (player) host::appendJsonNumber(state_, player->gameObject().position().x);
    else state_ += "null";
    state_ += ",\"y\":";
    if (player) host::appendJsonNumber(state_, player->gameObject().position().y);
    else state_ += "null";
    state_ += ",\"state\":";
    if (player) host::appendJsonString(state_, Player::stateName(player->state()));
    else state_ += "null";
    state_ += ",\"onGround\":";
    state_ += player && player->onGround ? "true" : "false";
    state_ += ",\"traceHash\":";
    host::appendJsonString(state_, played_ ? played_->run.traceHash().hex() : std::string());
    state_ += ",\"paused\":";
    state_ += paused_ || menus_.screen() == host::Screen::Paused ? "true" : "false";
    state_ += ",\"screen\":";
    // Indexed by the number of the Screen value, so the names must follow the enum's order.
    static constexpr const char* kScreens[] = {"title", "levels", "playing", "paused", "end"};
    host::appendJsonString(state_, kScreens[static_cast<int>(menus_.screen())]);
    state_ += ",\"sound\":";
    state_ += audio_.ready() ? "true" : "false";
    state_ += ",\"replaying\":";
    state_ += cursor_ ? "true" : "false";
    state_ += ",\"replayDone\":";
    state_ += replayDone_ ? "true" : "false";
    const host::FrameInput held = input_.held();
    state_ += ",\"held\":\"";
    for (const host::Button b : host::kAllButtons)
        if (held.held(b)) (state_ += host::buttonName(b)) += ' ';
    state_ += "\",\"pacing\":[";
    const auto& counts = clock_.stepCounts(); // drawn frames with 0, 1 and 2+ logic steps
    state_ += std::to_string(counts[0]) + ',' + std::to_string(counts[1]) + ',' + std::to_string(counts[2]) + ']';
    state_ += ",\"error\":";
    host::appendJsonString(state_, error_);
    state_ += '}';
    return state_;
}

} // namespace ledge::web
