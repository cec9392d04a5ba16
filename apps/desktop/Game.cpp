#include "Game.h"

#include "MessageOverlay.h"
#include "player/Player.h"
#include "presentation/HostPage.h"
#include "render/Png.h"

#include <SDL.h>

#include <cstdio>
#include <utility>
#include <exception>
#include <iostream>

namespace ledge::play {
namespace {

constexpr double kWatchInterval = 1.0; // seconds between looks at the map file

double secondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The desktop has no web page: a credit link's page script is only reported.
class ConsoleHostPage : public HostPage {
  public:
    void evalScript(std::string_view script) override {
        std::cout << "page script (not run outside the browser): " << script << "\n";
    }
};

ConsoleHostPage& consoleHostPage() {
    static ConsoleHostPage page;
    return page;
}

} // namespace

Game::Game(const PlayOptions& options, Window& window, files::OutputFiles outputs)
    : options_(options), outputs_(std::move(outputs)), window_(window), controls_(input_), audio_(!options.frames.has_value()), menus_(content::builtinLevels(), {}, true),
      frame_(render::kViewWidth, render::kViewHeight, render::kBlack), debug_(options.debug) {
    controls_.openControllers();
    if (!options_.input.empty()) {
        script_ = host::loadInputScript(options_.input); // throws InputScriptError: main reports it
        cursor_.emplace(*script_);
    }
    openMenus();
    if (options_.level.empty() && options_.input.empty()) {
        showTitle();
        return;
    }
    try {
        source_ = levelSourceFor(options_.level);
        source_.root = options_.root;
        seen_ = fileStamps(source_);
        menus_.playing(listIndex(source_), false);
        load(source_);
    } catch (const std::exception& e) {
        error_ = e.what();
        std::cerr << "ledge-play: " << error_ << "\n";
    }
    outputs_.recheck(); // before anything is played: an output on the map would replace it
    if (options_.tune) toggleTuning();
}

bool Game::load(const LevelSource& source) {
    try {
        observer_.reset(); // it listens to the scene about to be replaced
        auto next = std::make_unique<PlayedLevel>(source, options_.seed);
        // The script's calls and sets must name what the level has, as `ledge run` checks them.
        actions_.reset();
        if (script_) {
            actions_.emplace(next->level());
            actions_->bind(*script_, options_.input);
            next->run().session().onScriptEvent([this](const host::ScriptEvent& e) {
                if (actions_) actions_->apply(e);
            });
        }
        setHostPage(next->scene(), &consoleHostPage());
        next->scene().log().setSink([](const Log::Line& line) {
            std::cout << "[" << line.frame << "] " << line.text << "\n";
        });
        level_ = std::move(next);
        observer_.emplace(level_->scene());
        if (tuning_) tuning_->rebind(level_->level());
        else tuning_.emplace(level_->level());
        source_ = source;
        watchReferences(source_, level_->level());
        outputs_.addInput(source_.file);
        for (const std::filesystem::path& file : source_.watched) outputs_.addInput(file);
        if (const std::optional<LevelSource> next = nextLevelSource(source_, level_->level())) outputs_.addInput(next->file);
        seen_ = fileStamps(source_);
        error_.clear();
        doorsSeen_ = 0;
        clock_.restart();
        for (const std::string& warning : level_->level().warnings) std::cerr << "ledge-play: " << warning << "\n";
        std::cout << "playing " << source.describe() << "\n";
        window_.setTitle("ledge - " + source.describe());
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        std::cerr << "ledge-play: " << error_ << "\n";
        return false;
    }
}

int Game::run() {
    const bool unpaced = options_.frames.has_value();
    std::int64_t iterations = 0;
    while (!quit_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        if (quit_) break;

        const double now = secondsNow();
        watchFile(now);

        // With --frames, one logic step per drawn frame until the count is reached, then one last
        // drawing of the final frame.
        const bool last = unpaced && iterations >= *options_.frames;
        int steps = 0;
        if (menus_.inMenu()) {
            handleMenu(menus_.navigate(input_.held()));
            input_.consume(); // presses made in a menu are not the game's
        }
        const bool stopped = paused_ || menus_.inMenu();
        if (!stopped && !last) steps = unpaced ? 1 : clock_.advance(now);
        if (paused_ && std::exchange(stepOnce_, false)) steps = 1;
        for (int i = 0; i < steps && level_ && !menus_.inMenu(); ++i) {
            stepFrame();
            followDoors();
        }
        audio_.music(menus_.tune());
        drawFrame();
        if (last) break;
        ++iterations;
        window_.present();
        if (!unpaced) waitForNextFrame();
    }
    return finish();
}

void Game::waitForNextFrame() {
    // A display that holds present() until its refresh paces the loop. Without one (no vsync, as
    // under Xvfb, or a driver that claims it and does not wait) the loop would spin, drawing
    // frames with no step between them: frames then start on a 60 Hz grid of their own.
    constexpr double kShortestDisplayPeriod = 1.0 / 400.0;
    const double period = clock_.displayPeriod();
    if (window_.vsync() && (period == 0.0 || period >= kShortestDisplayPeriod)) return;
    const double wait = deadline_.next(secondsNow()) - secondsNow();
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

int Game::finish() {
    int status = error_.empty() ? 0 : 1;
    // A level reached later (a door, a reload) may have brought the outputs' files in as inputs.
    try {
        outputs_.recheck();
    } catch (const files::OutputError& e) {
        std::cerr << "ledge-play: " << e.what() << " (nothing written)\n";
        options_.screenshot.clear();
        options_.record.clear();
        status = 1;
    }
    try {
        if (!options_.screenshot.empty()) {
            // With the panel open the picture is the whole window, panel and all.
            const bool whole = panel_ && panel_->isOpen();
            render::writePng(whole ? window_.readWhole() : window_.readBack(), options_.screenshot);
        }
    } catch (const std::exception& e) {
        std::cerr << "ledge-play: " << e.what() << "\n";
        status = 1;
    }
    if (level_) std::cout << "frames " << level_->run().frame() << " trace hash " << level_->run().traceHash().hex() << "\n";
    const auto& paced = clock_.stepCounts();
    if (!options_.frames)
        std::cout << "drawn frames with 0, 1, 2+ steps: " << paced[0] << " " << paced[1] << " " << paced[2] << "\n";
    if (!options_.record.empty()) {
        // Tuning edits replay at their frames, so a session with live edits replays exactly.
        if (tuning_)
            for (const host::TuningEdit& e : tuning_->recorded()) {
                host::ScriptEvent set;
                set.kind = host::ScriptEvent::Kind::Set;
                set.frame = e.frame;
                set.text = "#" + std::to_string(e.mapId);
                set.property = e.property;
                set.value = e.value;
                recorder_.recordEvent(std::move(set));
            }
        try {
            recorder_.save(options_.record);
        } catch (const std::exception& e) {
            std::cerr << "ledge-play: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

void Game::handleEvent(const SDL_Event& event) {
    if (panel_ && panel_->handle(event)) return;
    if (event.type == SDL_MOUSEBUTTONDOWN && panel_ && panel_->isOpen() && event.button.button == SDL_BUTTON_LEFT) {
        pick(event.button.x, event.button.y);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && menus_.inMenu() && event.button.button == SDL_BUTTON_LEFT) {
        // A click or a touch on a menu's row (SDL reports touches as the mouse too).
        if (const auto at = window_.viewPixelAt(event.button.x, event.button.y)) handleMenu(menus_.tap(at->first, at->second));
        return;
    }
    if (controls_.handle(event)) return;
    switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
        if (!event.key.repeat) handleCommandKey(event.key.keysym.scancode, event.key.keysym.mod);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) handleCommandKey(SDL_SCANCODE_P);
        break;
    case SDL_WINDOWEVENT:
        // Keys released while another window has focus never reach us.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.releaseAll();
        break;
    default: break;
    }
}

void Game::handleCommandKey(int scancode, unsigned modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool tuning = panel_ && panel_->isOpen() && tuning_;
    if (tuning && ctrl) {
        if (scancode == SDL_SCANCODE_Z && (modifiers & KMOD_SHIFT)) tuning_->redo(framesStepped_);
        else if (scancode == SDL_SCANCODE_Z) tuning_->undo(framesStepped_);
        else if (scancode == SDL_SCANCODE_S) saveTuning();
        return;
    }
    // With the tuning panel open, P is a plain pause that F10 steps through; otherwise the menu's.
    if (!(panel_ && panel_->isOpen()) && handleMenuKey(scancode)) return;
    switch (scancode) {
    case SDL_SCANCODE_F11: window_.toggleFullscreen(); break;
    case SDL_SCANCODE_F3: debug_ = !debug_; break;
    case SDL_SCANCODE_TAB:
    case SDL_SCANCODE_F2: toggleTuning(); break;
    case SDL_SCANCODE_F10: stepOnce_ = paused_; break;
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_ESCAPE:
        paused_ = !paused_;
        // The time spent paused is not owed to the logic.
        clock_.restart();
        break;
    default: break;
    }
}

void Game::toggleTuning() {
    if (!panel_) {
        panel_ = std::make_unique<TuningPanel>(window_);
        // The player is what a designer tunes first.
        if (tuning_ && tuning_->selected() == 0)
            for (const content::PlacedObject& o : tuning_->objects())
                if (o.className == "Player" && tuning_->select(o.mapId)) break;
    }
    panel_->toggle();
}

void Game::pick(int x, int y) {
    if (!level_ || !tuning_ || panel_->covers(x, y)) return;
    const std::optional<std::pair<int, int>> at = window_.viewPixelAt(x, y);
    if (!at) return;
    // The view's centre is at pixel (160, 90) and world y grows upward.
    const Vec2 centre = level_->viewCentre();
    const Vec2 world{centre.x + static_cast<float>(at->first - render::kViewWidth / 2),
                     centre.y - static_cast<float>(at->second - render::kViewHeight / 2)};
    if (const std::uint32_t id = tuning_->objectAt(world, 16.0f)) tuning_->select(id);
}

void Game::saveTuning() {
    if (!tuning_ || !panel_) return;
    try {
        const std::vector<std::filesystem::path> files = tuning_->save(panel_->saveToTemplate());
        // What we wrote is what runs already: no reload for it.
        seen_ = fileStamps(source_);
        std::string saved = files.empty() ? "nothing to save" : "saved into";
        for (const std::filesystem::path& file : files) saved += " " + file.filename().string();
        panel_->setStatus(saved);
        std::cout << saved << "\n";
    } catch (const std::exception& e) {
        panel_->setStatus(e.what());
        std::cerr << "ledge-play: " << e.what() << "\n";
    }
}

void Game::takePanelRequests() {
    if (panel_->takePauseToggle()) handleCommandKey(SDL_SCANCODE_P);
    if (panel_->takeStep()) stepOnce_ = paused_;
    if (panel_->takeSave()) saveTuning();
}

void Game::stepFrame() {
    const host::FrameInput held = cursor_ ? cursor_->at(framesStepped_) : menus_.playInput(input_.consume());
    if (cursor_) input_.consume(); // live presses made while a script plays are dropped
    // The script's taps, calls and sets of this frame play as the runner plays them.
    const std::span<const host::ScriptEvent> events =
        cursor_ ? cursor_->eventsAt(framesStepped_) : std::span<const host::ScriptEvent>{};
    recorder_.record(held);
    for (host::ScriptEvent e : events) {
        e.frame = framesStepped_;
        recorder_.recordEvent(std::move(e));
    }
    level_->run().step(held, events);
    ++framesStepped_;
    // Heard after the step, from outside: the game plays the same with sound or without.
    if (observer_)
        for (const host::Sound sound : observer_->observe()) audio_.play(sound);
}

void Game::followDoors() {
    host::Session& session = level_->run().session();
    if (session.doorsReached() == doorsSeen_) return;
    doorsSeen_ = session.doorsReached();
    const std::optional<LevelSource> next = nextLevelSource(source_, level_->level());
    levelFinished(next.has_value());
    if (menus_.inMenu()) return; // the end screen
    if (!next) {
        std::cout << source_.describe() << ": the door leads nowhere (the map has no NextLevel)\n";
        return;
    }
    seen_ = fileStamps(*next);
    if (load(*next)) menus_.playing(listIndex(*next), true);
}

void Game::watchFile(double now) {
    if (now < nextWatch_) return;
    nextWatch_ = now + kWatchInterval;
    std::vector<FileStamp> stamps = fileStamps(source_);
    // A file that is missing for now is often an editor in the middle of saving: wait for it.
    for (const FileStamp& stamp : stamps)
        if (!stamp.time) return;
    const std::filesystem::path changed = changedFile(seen_, stamps);
    if (changed.empty()) return;
    seen_ = std::move(stamps);
    std::cout << changed.string() << " changed, reloading " << source_.describe() << "\n";
    load(source_);
}

void Game::drawFrame() {
    if (level_) {
        try {
            level_->render(frame_, debug_);
        } catch (const std::exception& e) {
            error_ = e.what();
            level_.reset();
        }
    }
    if (!level_) frame_.clear(render::kBlack);
    if (menus_.inMenu()) render::drawMenu(frame_, menus_.page());
    if (!error_.empty()) drawMessage(frame_, error_);
    if (paused_) drawBanner(frame_, "PAUSED");
    window_.draw(frame_);
    if (panel_ && panel_->isOpen() && tuning_ && level_) {
        panel_->draw(*tuning_, framesStepped_, paused_);
        takePanelRequests();
    }
}

} // namespace ledge::play
