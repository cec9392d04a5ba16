#include "host/SoundObserver.h"

#include "combat/Health.h"
#include "combat/Projectile.h"
#include "level/GameManager.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "platform/Scene.h"
#include "player/Player.h"

#include <algorithm>

namespace ledge::host {
namespace {

// Frames in the air before touching the ground again sounds as a landing (steps and small
// drops stay quiet).
constexpr int kLandingAirFrames = 6;
// The value of a watched component whose object was destroyed (a potion destroys itself when used).
constexpr int kGone = -2;

// Carries each component's value over from the frame before (new ones start where they are) and
// reports changes, and components that are gone with the value they had.
template <class T, class Value>
void compare(std::vector<T*>& found, auto& watched, Value valueOf, auto onChange) {
    for (auto& w : watched)
        if (w.component.get() == nullptr) onChange(w.value, kGone);
    std::erase_if(watched, [](const auto& w) { return w.component.get() == nullptr; });
    for (T* c : found) {
        const int now = valueOf(*c);
        auto it = std::find_if(watched.begin(), watched.end(), [&](const auto& w) { return w.component.get() == c; });
        if (it == watched.end()) {
            watched.push_back({Ref<T>(c), now});
            continue;
        }
        if (it->value != now) onChange(it->value, now);
        it->value = now;
    }
}

} // namespace

SoundObserver::SoundObserver(Scene& scene) : scene_(scene) {
    logSeen_ = scene_.log().lines().size();
    const GameManager* manager = GameManager::instance(scene_);
    spawnPoint_ = manager ? manager->LevelSpawnPoint.get() : nullptr;
    sounds_.reserve(kSoundCount);
    observe(); // the level's starting values, without sounds
    sounds_.clear();
}

const std::vector<Sound>& SoundObserver::observe() {
    sounds_.clear();
    observePlayer();
    observeObjects();
    observeLevelFlow();
    // A hit that kills is heard as the death.
    if (std::find(sounds_.begin(), sounds_.end(), Sound::Die) != sounds_.end()) std::erase(sounds_, Sound::Hurt);
    started_ = true;
    return sounds_;
}

void SoundObserver::observePlayer() {
    Player* p = player_.get();
    if (!p) {
        p = scene_.findFirst<Player>();
        player_.reset(p);
        playerHealth_.reset(p ? p->gameObject().getComponent<Health>() : nullptr);
        if (!p) return;
        started_ = false; // a new player: its first values are not changes
    }
    const int state = static_cast<int>(p->state());
    const bool respawning = p->isIn(Player::States::Respawn);
    const float varJump = p->varJumpLeft();
    const Health* health = playerHealth_.get();
    const int hitPoints = health ? health->health : 0;
    if (started_ && !respawning) {
        const bool spring = varJump != varJump_ && varJump == p->SpringJumpVariableTime &&
                            p->Speed.y == p->SpringJumpSpeed && p->Speed.x == 0.0f;
        const bool launched = spring || varJump > varJump_;
        if (spring) sounds_.push_back(Sound::Spring);
        else if (launched) {
            // A ground jump needs the ground or the grace time, as the jump itself decides.
            const bool fromGround = p->onGround || (jumpGrace_ > 0.0f && jumpGrace_ - scene_.deltaTime() > 0.0f);
            sounds_.push_back(fromGround ? Sound::Jump : Sound::WallJump);
        }
        // A jump in the frame of the landing (a buffered jump) is heard alone.
        if (!launched && p->onGround && !onGround_ && airFrames_ >= kLandingAirFrames) sounds_.push_back(Sound::Land);
        if (state != state_ && p->isIn(Player::States::Dash)) sounds_.push_back(Sound::Dash);
        if (state != state_ && p->isIn(Player::States::Attack)) sounds_.push_back(Sound::Swing);
    }
    if (started_ && hitPoints < health_) sounds_.push_back(Sound::Hurt);
    // Every death, by spikes, crushing, hit points or the restart button, glides back in Respawn.
    const bool wasRespawning = state_ == static_cast<int>(Player::States::Respawn);
    if (started_ && respawning && !wasRespawning) sounds_.push_back(Sound::Die);
    if (started_ && !respawning && wasRespawning) sounds_.push_back(Sound::Respawn);
    airFrames_ = p->onGround ? 0 : airFrames_ + 1;
    state_ = state;
    onGround_ = p->onGround;
    varJump_ = varJump;
    jumpGrace_ = p->jumpGraceLeft();
    health_ = hitPoints;
}

void SoundObserver::observeObjects() {
    foundHealths_.clear();
    foundPotions_.clear();
    foundRefills_.clear();
    foundProjectiles_.clear();
    for (GameObject* o : scene_.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (Health* h = o->getComponent<Health>(); h && h != playerHealth_.get()) foundHealths_.push_back(h);
        if (HealthPotion* potion = o->getComponent<HealthPotion>()) foundPotions_.push_back(potion);
        if (Refill* refill = o->getComponent<Refill>()) foundRefills_.push_back(refill);
        if (Projectile* shot = o->getComponent<Projectile>()) foundProjectiles_.push_back(shot);
    }
    compare(foundHealths_, healths_, [](const Health& h) { return h.dead ? -1 : h.health; },
            [&](int before, int now) {
                if (now == -1 && before >= 0) sounds_.push_back(Sound::EnemyDeath);
                else if (now >= 0 && now < before) sounds_.push_back(Sound::Hit);
            });
    compare(foundPotions_, potions_, [](const HealthPotion& p) { return p.isPickable() ? 1 : 0; },
            [&](int before, int now) {
                if (before == 1 && now != 1) sounds_.push_back(Sound::Potion);
            });
    compare(foundRefills_, refills_, [](const Refill& r) { return r.isPickable() ? 1 : 0; },
            [&](int before, int now) {
                if (before == 1 && now == 0) sounds_.push_back(Sound::Refill);
            });

    current_.clear();
    bool arrow = false;
    for (Projectile* shot : foundProjectiles_) {
        const bool seen = std::any_of(projectiles_.begin(), projectiles_.end(), [&](const Ref<Projectile>& r) { return r.get() == shot; });
        if (!seen && started_ && playerHealth_.get() && shot->owner.get() == playerHealth_.get()) arrow = true;
        current_.emplace_back(shot);
    }
    if (arrow) sounds_.push_back(Sound::Arrow);
    projectiles_.swap(current_);
}

void SoundObserver::observeLevelFlow() {
    const auto& lines = scene_.log().lines();
    if (logSeen_ > lines.size()) logSeen_ = 0; // someone cleared the log
    for (; logSeen_ < lines.size(); ++logSeen_) {
        const std::string& text = lines[logSeen_].text;
        if (text == "Next Level") sounds_.push_back(Sound::Door);
    }
    const GameManager* manager = GameManager::instance(scene_);
    const GameObject* spawn = manager ? manager->LevelSpawnPoint.get() : nullptr;
    if (spawn != spawnPoint_) {
        if (spawn) sounds_.push_back(Sound::Checkpoint);
        spawnPoint_ = spawn;
    }
}

} // namespace ledge::host
