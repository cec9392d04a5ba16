// The Respawn state: the dead player holds still for a moment, drawn over the other sprites, then
// glides back to the respawn point read at death and resumes play there, squashed and healed. Each
// glide frame covers the fraction t of the distance still left, with t growing with the glide time,
// so the glide starts slowly and speeds up; the exit puts the player exactly on the point.
#include <algorithm>

#include "combat/Health.h"
#include "level/GameManager.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "player/Player.h"

namespace ledge {

namespace {

void setSpriteOrder(const GameObject& player, int order) {
    if (SpriteRenderer* sprite = player.getComponentInChildren<SpriteRenderer>())
        sprite->sortingOrder = order;
}

} // namespace

void Player::RespawnEnter() {
    // Read once: a checkpoint activated during the glide changes the next respawn, not this one.
    const GameManager* gm = GameManager::instance(scene());
    const GameObject* spawn = gm ? gm->LevelSpawnPoint.get() : nullptr;
    if (spawn) {
        respawnPosition = spawn->position().xy();
    } else {
        log("There is no spawn point so the player respawns where it started");
        respawnPosition = activationPosition_;
    }
    setSpriteOrder(gameObject(), 1);
    if (Animator* a = animator.get()) a->play("Fall");
    moveToRespawnPosTimer = 0.0f;
}

void Player::RespawnUpdate() {
    const float dt = scene().deltaTime();
    if (moveToRespawnPositionAfter > 0.0f) {
        moveToRespawnPosTimer += dt;
        if (moveToRespawnPosTimer < moveToRespawnPositionAfter) return;
    }
    respawnTimer += dt;
    // Without a positive glide time the glide is over at once (and a negative one never hangs).
    const float t = RespawnTime > 0.0f ? respawnTimer / RespawnTime : 1.0f;
    if (t >= 1.0f) {
        fsm->changeState(States::Normal);
        return;
    }
    const Vec2 from = gameObject().position().xy();
    gameObject().setPosition(from + (respawnPosition - from) * std::clamp(t, 0.0f, 1.0f));
}

void Player::RespawnExit() {
    respawnTimer = 0.0f;
    gameObject().setPosition(respawnPosition);
    setSpriteOrder(gameObject(), -1);
    SpriteScale = {1.5f, 0.5f};
    if (GameManager* gm = GameManager::instance(scene())) gm->PlayerRespawn();
    if (Health* health = gameObject().getComponent<Health>()) {
        health->dead = false;
        health->TakeHeal(health->maxHealth);
    }
}

} // namespace ledge
