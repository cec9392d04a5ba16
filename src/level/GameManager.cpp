/*
 * Keeps one manager registered as the scene's singleton and turns level events into a log line
 * followed by an event list that listeners hook into. Door reaches NextLevel through that
 * singleton, and Checkpoint stores its respawn point there. Particle spawning and platform resets
 * act directly on the scene.
 */
#include "level/GameManager.h"

#include <vector>

#include "solids/FallingPlatform.h"

namespace ledge {

// Each axis falls back separately: a TileSize of (8, 0) gives (8, 16).
Vec2 GameManager::tileSizeOr16(const Scene& scene) {
    Vec2 size{16.0f, 16.0f};
    if (const GameManager* gm = instance(scene)) {
        if (gm->TileSize.x > 0.0f) size.x = gm->TileSize.x;
        if (gm->TileSize.y > 0.0f) size.y = gm->TileSize.y;
    }
    return size;
}

void GameManager::create() {
    // A manager on another object destroys its own whole object; a second one on the registered
    // object stays.
    GameManager* registered = instance(scene());
    if (!registered) scene().setSingleton(this);
    else if (&registered->gameObject() != &gameObject()) gameObject().destroy();
    scene().setTargetFrameRate(60);
}

void GameManager::PlayerDead() {
    // Counted before the event fires, so listeners see this death included.
    ++playerDeaths;
    log("Player Dead");
    OnPlayerDeadEvents.invoke();
}

void GameManager::PlayerRespawn() {
    log("Player Respawn");
    OnPlayerRespawnEvents.invoke();
}

void GameManager::NextLevel() {
    log("Next Level");
    NextLevelEvents.invoke();
}

void GameManager::Emit(const GameObject* particleTemplate, int amount, Vec2 position, Vec2 positionRange) {
    if (amount < 1) return;
    // positionRange is a half extent: x 10 with range 2 draws between 8 and 12.
    const float x0 = position.x - positionRange.x, x1 = position.x + positionRange.x;
    const float y0 = position.y - positionRange.y, y1 = position.y + positionRange.y;
    for (int i = 0; i < amount; ++i) {
        // Always x first, then y: traces depend on the order of draws.
        float x = scene().random().range(x0, x1);
        float y = scene().random().range(y0, y1);
        Emit(particleTemplate, Vec2{x, y});
    }
}

void GameManager::Emit(const GameObject* particleTemplate, Vec2 position) {
    // An absent template (the dust templates default to none) emits nothing.
    if (!particleTemplate || particleTemplate->isDestroyed()) return;
    scene().instantiate(*particleTemplate, Vec3(position.x, position.y, 0.0f));
}

void GameManager::ResetFallingPlatforms() {
    std::vector<FallingPlatform*> platforms; // rare call: a level event, not a frame step
    scene().findAll(platforms);
    // Platforms with their component disabled are left as they are.
    for (FallingPlatform* p : platforms)
        if (p->enabled) p->ResetPlatform();
}

} // namespace ledge
