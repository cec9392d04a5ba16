#include "combat/Health.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Scene.h"
#include "presentation/PixelCameraController.h"
#include "presentation/UIHealthBar.h"

namespace ledge {

void Health::activate() {
    health = maxHealth;
}

void Health::frameStep(float dt) {
    if (invincibleTimer > 0.0f) {
        invincibleTimer -= dt;
        if (invincibleTimer <= 0.0f && invincible) invincible = false;
    }
}

namespace {

// Sums of hit points in 64 bits, brought back into the 32-bit range: a designer's "huge" amount
// must not wrap around into a death or a negative heal.
int saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

bool Health::TakeDamage(int amount) {
    if (dead || invincible) return false;
    health = saturated(std::max<std::int64_t>(0, std::int64_t{health} - amount));
    OnTakeDamageEvent.invoke();
    if (health <= 0) {
        Die();
        return true;
    }
    if (becomeInvincibleOnHit) {
        invincible = true;
        invincibleTimer = invincibleTimeOnHit;
    }
    if (auto* cam = PixelCameraController::instance(scene())) cam->Shake(0.15f);
    return true;
}

bool Health::TakeHeal(int amount) {
    if (dead) return false;
    // At or above the ceiling a heal changes nothing (it must never lower an over-healed value).
    if (health >= maxHealth) return false;
    health = saturated(std::min<std::int64_t>(maxHealth, std::int64_t{health} + amount));
    OnTakeHealEvent.invoke();
    if (auto* cam = PixelCameraController::instance(scene())) cam->Shake(0.1f);
    return true;
}

void Health::Die() {
    dead = true;
    if (auto* cam = PixelCameraController::instance(scene())) cam->Shake(0.25f);
    // Each death runs its own sequence: a second Die fires the death list a second time.
    scene().startSequence(*this, deathSequence());
}

Sequence Health::deathSequence() {
    co_await WaitSeconds{DieEventsAfterTime};
    // A respawn in the meantime revived the object: its old death must not fire.
    if (dead) OnDeathEvent.invoke();
}

void Health::SetUIHealthBar() {
    if (auto* bar = UIHealthBar::instance(scene())) bar->setHealthBar(health);
}

} // namespace ledge
