// The window's side of the menus (host/Menus.h): what their requests do, the keys that drive them
// besides the game's buttons, and the save file.
#include "Game.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace ledge::play {
namespace {

// The restart from the last checkpoint is the game's restart button, pressed by the menu as a
// source of its own, so a recording replays it.
constexpr host::LiveInput::Source kMenuRestart = 0x3000'0000;

} // namespace

void Game::openMenus() {
    // A scripted run (tests, replays) is not the player's progress: nothing is read or written.
    if (!options_.input.empty()) return;
    const std::filesystem::path path = host::progressFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (path.empty()) {
        std::cerr << "ledge-play: no home folder (HOME) to keep progress in; it is not saved\n";
        return;
    }
    progressFile_.emplace(path);
    host::ProgressRead read = progressFile_->load();
    if (!read.problem.empty()) std::cerr << "ledge-play: " << read.problem << "\n";
    menus_ = host::Menus(content::builtinLevels(), std::move(read.progress), true);
    menus_.setMessage(read.problem);
    audio_.apply(menus_.settings());
    if (!audio_.available()) std::cout << "no sound: " << audio_.problem() << "\n";
}

bool Game::handleMenuKey(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_ESCAPE: handleMenu(menus_.press(host::MenuKey::Pause)); return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        if (!menus_.inMenu()) return false;
        handleMenu(menus_.press(host::MenuKey::Confirm));
        return true;
    case SDL_SCANCODE_BACKSPACE:
        if (!menus_.inMenu()) return false;
        handleMenu(menus_.press(host::MenuKey::Back));
        return true;
    default: return false;
    }
}

void Game::handleMenu(const host::MenuRequest& request) {
    using Kind = host::MenuRequest::Kind;
    switch (request.kind) {
    case Kind::None: break;
    case Kind::Play: playBuiltin(request.level); break;
    case Kind::Resume: break;
    case Kind::RestartFromCheckpoint:
        input_.hold(kMenuRestart, host::Button::Restart);
        input_.letGo(kMenuRestart, host::Button::Restart);
        break;
    case Kind::RestartLevel:
        if (load(source_)) menus_.playing(listIndex(source_), true);
        break;
    case Kind::ShowTitle: showTitle(); break;
    case Kind::Quit: quit_ = true; break;
    }
    // The time spent in a menu is not owed to the logic.
    clock_.restart();
    saveProgress();
}

void Game::showTitle() {
    // The first level, as it starts, behind the title and the list.
    const std::vector<std::string>& levels = menus_.levels();
    if (!levels.empty()) {
        LevelSource first;
        first.builtin = levels.front();
        load(first);
    }
    if (!menus_.inMenu()) {
        // Leaving play through a menu choice has already put the title up; from the command line
        // the menus start on it.
        menus_ = host::Menus(content::builtinLevels(), menus_.progress(), true);
    }
}

void Game::playBuiltin(std::size_t index) {
    if (index >= menus_.levels().size()) return;
    LevelSource source;
    source.builtin = menus_.levels()[index];
    if (!load(source)) showTitle();
}

void Game::levelFinished(bool leadsOn) {
    const host::Session& session = level_->run().session();
    menus_.levelFinished(level_->run().frame(), session.deaths(), !leadsOn);
    saveProgress();
}

void Game::saveProgress() {
    const bool wanted = menus_.takeSaveRequest();
    audio_.apply(menus_.settings());
    if (!wanted || !progressFile_) return;
    try {
        progressFile_->save(menus_.progress());
    } catch (const std::exception& e) {
        std::cerr << "ledge-play: progress not saved: " << e.what() << "\n";
    }
}

std::optional<std::size_t> Game::listIndex(const LevelSource& source) const {
    std::string name = source.builtin;
    if (name.empty() && source.files && source.files == content::builtinLevelFiles())
        name = std::filesystem::path(source.path).stem().string();
    const std::vector<std::string>& levels = menus_.levels();
    const auto it = std::find(levels.begin(), levels.end(), name);
    if (name.empty() || it == levels.end()) return std::nullopt;
    return static_cast<std::size_t>(it - levels.begin());
}

} // namespace ledge::play
