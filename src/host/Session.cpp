#include "host/Session.h"

#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge::host {
namespace {

const GameObject* currentSpawnPoint(const Scene& scene) {
    const GameManager* manager = GameManager::instance(scene);
    return manager ? manager->LevelSpawnPoint.get() : nullptr;
}

} // namespace

Session::Session(Scene& scene, const InputScript& script) : scene_(scene), cursor_(script) {
    logSeen_ = scene_.log().lines().size();
    spawnPoint_ = currentSpawnPoint(scene_);
}

Player* Session::player() {
    if (Player* p = player_.get()) return p;
    // Search again only when objects came or went, so a scene without a player costs nothing.
    if (playerSearched_ && scene_.objectCount() == playerSearchObjectCount_) return nullptr;
    playerSearched_ = true;
    playerSearchObjectCount_ = scene_.objectCount();
    player_.reset(scene_.findFirst<Player>());
    return player_.get();
}

void Session::step() {
    const FrameInput held = cursor_.at(frame_);
    FrameInput pressed = pressedSince(previous_, held);
    for (const ScriptEvent& e : cursor_.eventsAt(frame_)) {
        if (e.kind == ScriptEvent::Kind::Tap) pressed.set(e.button, true);
        else if (onEvent_) onEvent_(e);
    }
    feed(held, pressed);
    previous_ = held;
    scene_.step();
    scene_.input().clearPresses();
    ++frame_;
    tally();
}

void Session::feed(const FrameInput& held, const FrameInput& pressed) {
    if (Player* p = player()) {
        // A restart is a death, as in play: the player glides back to the last checkpoint.
        if (pressed.restart && !p->isIn(Player::States::Respawn)) p->Die();
        p->HorizontalInput = horizontalAxis(held);
        p->VerticalInput = verticalAxis(held);
        p->Shoot = held.shoot;
        p->Roar = held.roar;
        p->Leap = held.leap;
    }
    scene_.input().setButton("Jump", held.jump, pressed.jump);
    scene_.input().setButton("Dash", held.dash, pressed.dash);
}

void Session::tally() {
    const auto& lines = scene_.log().lines();
    if (logSeen_ > lines.size()) logSeen_ = 0; // someone cleared the log
    for (; logSeen_ < lines.size(); ++logSeen_) {
        const std::string& text = lines[logSeen_].text;
        if (text == "Next Level") ++doors_;
    }
    // Deaths are the managers' own count: a new manager (a level loaded into the scene) starts at 0.
    if (const GameManager* gm = GameManager::instance(scene_)) {
        if (gm != manager_.get()) {
            manager_.reset(const_cast<GameManager*>(gm));
            managerDeaths_ = 0;
        }
        deaths_ += gm->playerDeaths - managerDeaths_;
        managerDeaths_ = gm->playerDeaths;
    }
    const GameObject* spawn = currentSpawnPoint(scene_);
    if (spawn != spawnPoint_) {
        if (spawn) ++checkpoints_;
        spawnPoint_ = spawn;
    }
}

} // namespace ledge::host
