#include "combat/HitBoxManager.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "player/Player.h"

namespace ledge {

const EnumInfo& HitBoxManager::hitBoxNames() {
    static const EnumInfo names{"HitBoxManager.hitBoxes", {{"AttackHitBox", 0}, {"clear", 1}}};
    return names;
}

namespace {
enum LogOnce : unsigned { kNoAttackShape = 0 };
}

void HitBoxManager::activate() {
    if (!owner) {
        owner = gameObject().getComponentInParent<Health>();
        if (!owner) log("There is no owner health component asigned to this HitBoxManager");
    }
    colliders.assign(1, attack1);
    PolygonCollider& live = gameObject().addComponent<PolygonCollider>();
    live.isTrigger = true;
    live.setPathCount(0);
    localCollider = &live;
}

void HitBoxManager::setHitBox(hitBoxes val) {
    healthsDamaged.clear();
    PolygonCollider* live = localCollider.get();
    if (!live) return; // not activated yet: there is no live area to switch
    live->setPathCount(0);
    if (val != hitBoxes::AttackHitBox) return;
    const PolygonCollider* shape = colliders.empty() ? nullptr : colliders.front().get();
    if (!shape || shape->pathCount() == 0) {
        logOnce(kNoAttackShape, "This HitBoxManager has no attack1 hit box with a path");
        return;
    }
    live->setPath(0, shape->getPath(0));
}

Health* HitBoxManager::targetOf(Collider& other) const {
    Health* target = other.gameObject().getComponent<Health>();
    if (!target || target == owner.get()) return nullptr;
    for (const Ref<Health>& done : healthsDamaged)
        if (done.get() == target) return nullptr;
    return target;
}

int HitBoxManager::meleeDamage() const {
    if (const Player* player = gameObject().getComponentInParent<Player>()) return player->MeleeAttackDamage;
    return 1;
}

void HitBoxManager::triggerEnter(Collider& other) {
    // Contacts of other colliders on this object are not the swing's.
    if (!isLive()) return;
    Health* target = targetOf(other);
    if (!target) return;
    // A refused hit (invincible or dead target) is not remembered, so it can land later this swing.
    if (target->TakeDamage(meleeDamage())) healthsDamaged.emplace_back(target);
}

} // namespace ledge
