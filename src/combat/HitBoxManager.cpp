#include "combat/HitBoxManager.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "player/Player.h"

namespace ledge {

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

void HitBoxManager::remapRefs(const CloneMap& map) {
    attack1.remap(map);
    owner.remap(map);
    for (Ref<PolygonCollider>& c : colliders)
        c.remap(map);
    localCollider.remap(map);
}

bool HitBoxManager::call(std::string_view operation, const EventArg& arg) {
    if (operation == "setHitBox")
        setHitBox(static_cast<hitBoxes>(arg.i));
    else if (operation == "ClearHitBox")
        ClearHitBox();
    else
        return false;
    return true;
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
