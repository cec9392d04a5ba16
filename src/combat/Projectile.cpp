// A projectile keeps its position on whole units and the fractions of its travel in
// movementCounter, which therefore stays within +-0.5 per axis (rounding is to nearest, ties to even).
#include "combat/Projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge {

namespace {
enum LogOnce : unsigned { kNoBody = 0 };
}

int Projectile::stoppingLayer(LayerMask mask) {
    // The integer part of log2 of the mask, taken on its bits: no floating point, and 0 has none.
    return static_cast<int>(std::bit_width(mask)) - 1;
}

void Projectile::create() {
    rb2D = gameObject().getComponent<Rigidbody>();
}

void Projectile::activate() {
    const Vec3 p = gameObject().position();
    Position = {std::nearbyint(p.x), std::nearbyint(p.y)};
    gameObject().setPosition(Position);
    findLevelBounds();
}

void Projectile::DestroyMe() {
    gameObject().destroy();
}

void Projectile::findLevelBounds() {
    // The tilemaps hold the level's geometry; beyond them a shot has nothing left to hit.
    hasLevelBounds_ = false;
    for (const GameObject* o : scene().objects()) {
        if (o->isDestroyed()) continue;
        for (const Collider* c : o->colliders()) {
            const auto* map = dynamic_cast<const TilemapCollider*>(c);
            if (!map || !map->isQueryable()) continue;
            const Aabb box = map->bounds().aabb();
            if (!hasLevelBounds_) levelBounds_ = box;
            levelBounds_.left = std::min(levelBounds_.left, box.left);
            levelBounds_.bottom = std::min(levelBounds_.bottom, box.bottom);
            levelBounds_.right = std::max(levelBounds_.right, box.right);
            levelBounds_.top = std::max(levelBounds_.top, box.top);
            hasLevelBounds_ = true;
        }
    }
}

bool Projectile::outsideLevel() const {
    if (!hasLevelBounds_) return false;
    const float m = std::max(OutOfBoundsMargin, 0.0f);
    return Position.x < levelBounds_.left - m || Position.x > levelBounds_.right + m ||
           Position.y < levelBounds_.bottom - m || Position.y > levelBounds_.top + m;
}

void Projectile::frameStep(float) {
    // The whole per-frame velocity: a projectile's speed does not depend on the frame time.
    movementCounter += Speed;
    const float rx = std::nearbyint(movementCounter.x);
    if (rx != 0.0f) {
        movementCounter.x -= rx;
        Position.x += rx;
    }
    const float ry = std::nearbyint(movementCounter.y);
    if (ry != 0.0f) {
        movementCounter.y -= ry;
        Position.y += ry;
    }
    if (Rigidbody* body = rb2D.get())
        body->movePosition(Position);
    else
        logOnce(kNoBody, "This Projectile has no Rigidbody2D component");
    if (outsideLevel()) DestroyMe();
}

void Projectile::triggerEnter(Collider& other) {
    // Already spent this frame (a wall or a target reported earlier in the same frame's contacts).
    if (gameObject().isDestroyed()) return;
    GameObject& target = other.gameObject();
    if (target.layer == stoppingLayer(solid_layer)) {
        DestroyMe();
        return;
    }
    Health* health = target.getComponent<Health>();
    if (!health || health == owner.get()) return;
    for (const Ref<Health>& tried : healthsDamaged)
        if (tried.get() == health) return;
    healthsDamaged.emplace_back(health);
    if (health->TakeDamage(DamageOnHit)) DestroyMe();
}

} // namespace ledge
