#include "combat/Health.h"

#include <algorithm>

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

void Health::remapRefs(const CloneMap& map) {
    OnTakeDamageEvent.remap(map);
    OnTakeHealEvent.remap(map);
    OnDeathEvent.remap(map);
}

bool Health::call(std::string_view operation, const EventArg& arg) {
    if (operation == "TakeDamage")
        TakeDamage(arg.i);
    else if (operation == "TakeHeal")
        TakeHeal(arg.i);
    else if (operation == "Die")
        Die();
    else if (operation == "SetUIHealthBar")
        SetUIHealthBar();
    else
        return false;
    return true;
}

bool Health::TakeDamage(int amount) {
    if (dead || invincible) return false;
    health = std::max(0, health - amount);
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
    health = std::min(maxHealth, health + amount);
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
