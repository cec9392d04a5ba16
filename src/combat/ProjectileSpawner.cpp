/*
 * Turns one request into one shot: the template is copied at the barrel, mirrored to the shooter's
 * facing, given the owner it must not hurt, and the camera is shaken the same way.
 */
#include "combat/ProjectileSpawner.h"

#include "platform/Scene.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

namespace {
enum LogOnce : unsigned { kNoProjectile = 0, kNoGunBarrel = 1, kNoParent = 2 };
}

void ProjectileSpawner::create() {
    if (owner) return;
    owner = gameObject().getComponentInParent<Health>();
    if (!owner) log("This projectileSpawner has no owner/health attached to it");
}

Projectile* ProjectileSpawner::InstantiateProjectile() {
    const Projectile* pattern = projectile.get();
    const GameObject* barrel = gunBarrel.get();
    const GameObject* shooter = gameObject().parent();
    // The three tests run before the joint return, so one call reports each missing reference.
    if (!pattern) logOnce(kNoProjectile, "This projectileSpawner has no projectile to fire");
    if (!barrel) logOnce(kNoGunBarrel, "This projectileSpawner has no gunBarrel");
    if (!shooter) logOnce(kNoParent, "This projectileSpawner has no parent to take its facing from");
    if (!pattern || !barrel || !shooter) return nullptr;

    GameObject& copy = scene().instantiate(pattern->gameObject(), barrel->position());
    // A scale of 0 counts as facing right. With a parent scale of -1, a template Speed.x of 6
    // leaves as -6 and the picture flips too.
    const float s = shooter->localScale().x >= 0.0f ? 1.0f : -1.0f;
    Vec3 scale = copy.localScale();
    scale.x *= s;
    copy.setLocalScale(scale);

    Projectile* shot = copy.getComponent<Projectile>();
    if (shot) {
        if (owner) shot->owner = owner;
        shot->Speed.x *= s;
    }
    if (PixelCameraController* cam = PixelCameraController::instance(scene()))
        cam->DirectionalShake({s, 0.0f}, 0.05f);
    return shot;
}

} // namespace ledge
