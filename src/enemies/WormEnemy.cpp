/*
 * Steers the worm through two state handlers that change only its speeds and direction; the late
 * step turns those speeds into movement and then picks the animation. The frame step refreshes
 * onGround, which the handlers read to choose the acceleration and whether gravity applies.
 * create() has to run before activate() or Die(), since both use fsm unchecked.
 */
#include "enemies/WormEnemy.h"

#include "combat/Health.h"
#include "enemies/EnemyParts.h"
#include "kinematics/Calc.h"
#include "level/GameManager.h"
#include "platform/Scene.h"

namespace ledge {

const EnumInfo& WormEnemy::stateNames() {
    static const EnumInfo names{"WormEnemy.States", {{"Normal", 0}, {"Death", 1}}};
    return names;
}

void WormEnemy::create() {
    runActorCreation();
    fsm.create(*this);
    fsm->bind(States::Normal, {nullptr, nullptr, &WormEnemy::NormalUpdate, nullptr});
    fsm->bind(States::Death, {nullptr, nullptr, &WormEnemy::DeathUpdate, nullptr});
}

void WormEnemy::activate() {
    fsm->changeState(States::Normal);
}

WormEnemy::States WormEnemy::state() const {
    return fsm && fsm->state() ? *fsm->state() : States::Normal;
}

void WormEnemy::Die() {
    fsm->changeState(States::Death);
}

void WormEnemy::frameStep(float dt) {
    Actor::frameStep(dt);
    wasOnGround = onGround;
    onGround = OnGround();
}

void WormEnemy::lateStep(float dt) {
    if (MoveH(Speed.x * dt)) Speed.x = 0.0f;
    if (MoveV(Speed.y * dt)) Speed.y = 0.0f;
    UpdateSprite();
    if (CollisionSelf(solid_layer))
        if (Health* h = enemy::ownHealth(*this)) h->TakeDamage(9999);
}

void WormEnemy::fall(float dt) {
    // On the ground the landing in the late step has already zeroed the vertical speed.
    if (!onGround) Speed.y = Calc::Approach(Speed.y, MaxFall, Gravity * dt);
}

void WormEnemy::NormalUpdate() {
    const float dt = scene().deltaTime();
    const Vec2 T = GameManager::tileSizeOr16(scene());
    // Draws -1, 0 or 1; a 0 leaves the worm without a direction for this update and is drawn again
    // on the next.
    if (moveX == 0) moveX = scene().random().range(-1, 2);
    if (moveX != 0) {
        const float dir = static_cast<float>(moveX);
        if (CheckColInDir({dir, 0.0f}, solid_layer)) {
            moveX = -moveX;
        } else {
            // Half a tile plus 2 units ahead of the position and one tile below: is there ground?
            const Vec3 p = gameObject().position();
            // With 16-unit tiles and dir 1, a worm at x 100 probes x 110, 16 units below its own
            // y.
            const Vec2 below{p.x + (T.x * 0.5f + 2.0f) * dir, p.y - T.y};
            if (!CollisionAtPlace(below, solid_layer) && !CollisionAtPlace(below, oneway_layer))
                moveX = -moveX;
        }
    }
    const float f = onGround ? 1.0f : kAirFactor;
    // At dt 0.02 the speed moves by at most 8 units/s on the ground and 5.2 in the air, so a turn
    // passes through 0 instead of flipping at once.
    Speed.x = Calc::Approach(Speed.x, static_cast<float>(moveX) * MaxRun, f * RunReduce * dt);
    fall(dt);
}

void WormEnemy::DeathUpdate() {
    const float dt = scene().deltaTime();
    const float f = onGround ? 1.0f : kAirFactor;
    Speed.x = Calc::Approach(Speed.x, 0.0f, RunReduce * f * dt);
    fall(dt);
}

void WormEnemy::UpdateSprite() {
    enemy::updateScale(*this, SpriteScale, SpriteHolder.get(), Facing);
    // Death is tested first because moveX keeps its value after dying and would still select
    // "Run". In the air a living worm starts no new animation.
    if (isIn(States::Death))
        enemy::playAnimation(*this, animator.get(), "Death");
    else if (onGround)
        enemy::playAnimation(*this, animator.get(), moveX != 0 ? "Run" : "Idle");
}

void WormEnemy::triggerEnter(Collider& other) {
    enemy::touchPlayer(*this, other, DamageOnTouch);
}
void WormEnemy::triggerStay(Collider& other) {
    enemy::touchPlayer(*this, other, DamageOnTouch);
}

} // namespace ledge
