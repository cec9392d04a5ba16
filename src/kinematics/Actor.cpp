#include "kinematics/Actor.h"

#include <cmath>

#include "kinematics/PushBlock.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace ledge {

namespace {

// Round to nearest, ties to even; non-finite or absurd values are clamped so a bad speed can never
// turn into undefined behaviour or an endless walk.
int roundToUnits(float v) {
    if (!std::isfinite(v)) return 0;
    constexpr float kLimit = 100000.0f;
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

void Probe::rect(const ColliderBox& box, Vec2 extraPos, Vec2& a, Vec2& b) {
    a = {box.left() + 0.1f + extraPos.x, box.top() - 0.1f + extraPos.y};
    b = {box.right() - 0.1f + extraPos.x, box.bottom() + 0.1f + extraPos.y};
}

void Probe::strip(const ColliderBox& box, Vec2 dir, Vec2& a, Vec2& b) {
    const float L = box.left(), R = box.right(), B = box.bottom(), T = box.top();
    if (dir.x > 0) {
        a = {R, T - 0.1f};
        b = {R + 0.5f, B + 0.1f};
    } else if (dir.x < 0) {
        a = {L - 0.5f, T - 0.1f};
        b = {L, B + 0.1f};
    } else if (dir.y > 0) {
        a = {L + 0.1f, T + 0.5f};
        b = {R - 0.1f, T};
    } else {
        a = {L + 0.1f, B};
        b = {R - 0.1f, B - 0.5f};
    }
}

void Actor::create() { runActorCreation(); }

void Actor::runActorCreation() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
    if (myCollider.wasSet()) return;
    if (Collider* c = gameObject().getComponent<Collider>()) myCollider = c;
    else log("This Actor has no Collider2D component");
}

void Actor::frameStep(float) { pushing = false; }

bool Actor::colliderBox(ColliderBox& box) const {
    Collider* c = myCollider.get();
    if (!c) return false;
    box = c->bounds();
    return true;
}

bool Actor::probeRect(Vec2 extraPos, Vec2& a, Vec2& b) const {
    ColliderBox box;
    if (!colliderBox(box)) return false;
    Probe::rect(box, extraPos, a, b);
    return true;
}

bool Actor::sideStrip(Vec2 dir, Vec2& a, Vec2& b) const {
    ColliderBox box;
    if (!colliderBox(box)) return false;
    Probe::strip(box, dir, a, b);
    return true;
}

bool Actor::CheckColAtPlace(Vec2 extraPos, LayerMask layer) {
    Vec2 a, b;
    if (!probeRect(extraPos, a, b)) return false;
    CollisionWorld& world = scene().collision();
    // One query answers the common case (nothing there); the full list only on a hit.
    if (!world.overlapArea(a, b, layer)) return false;
    hits_.clear();
    world.overlapAreaAll(a, b, layer, hits_);
    const Collider* own = myCollider.get();
    for (const Collider* c : hits_)
        if (c != own) return true;
    return false;
}

void Actor::CheckColAtPlaceAll(Vec2 extraPos, LayerMask layer, std::vector<Collider*>& out) {
    Vec2 a, b;
    if (probeRect(extraPos, a, b)) scene().collision().overlapAreaAll(a, b, layer, out);
}

bool Actor::CheckColAtPlaceOld(Vec2 extraPos, LayerMask layer) {
    Vec2 a, b;
    return probeRect(extraPos, a, b) && scene().collision().overlapArea(a, b, layer) != nullptr;
}

bool Actor::CollisionSelf(LayerMask layer) { return CheckColAtPlaceOld({0.0f, 0.0f}, layer); }

bool Actor::CheckColInDir(Vec2 dir, LayerMask layer) {
    Vec2 a, b;
    return sideStrip(dir, a, b) && scene().collision().overlapArea(a, b, layer) != nullptr;
}

void Actor::CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out) {
    Vec2 a, b;
    if (sideStrip(dir, a, b)) scene().collision().overlapAreaAll(a, b, layer, out);
}

bool Actor::CollisionAtPlace(Vec2 position, LayerMask layer) {
    return scene().collision().overlapArea({position.x - 1.0f, position.y + 1.0f},
                                           {position.x + 1.0f, position.y - 1.0f}, layer) != nullptr;
}

bool Actor::OnGround() {
    if (CheckColAtPlace({0.0f, -1.0f}, solid_layer)) return true;
    // A one-way platform carries the actor only if it is not already inside one where it stands.
    if (CheckColAtPlace({0.0f, -1.0f}, oneway_layer)) return !CollisionSelf(oneway_layer);
    return false;
}

void Actor::moveBy(float dx, float dy) {
    Vec3 p = gameObject().position();
    gameObject().setPosition(Vec2{p.x + dx, p.y + dy});
}

bool Actor::MoveH(float moveH) {
    movementCounter.x += moveH;
    if (!std::isfinite(movementCounter.x)) movementCounter.x = 0.0f;
    int n = roundToUnits(movementCounter.x);
    if (n == 0) return false;
    movementCounter.x -= static_cast<float>(n);
    return MoveHExact(n);
}

bool Actor::MoveV(float moveV) {
    movementCounter.y += moveV;
    if (!std::isfinite(movementCounter.y)) movementCounter.y = 0.0f;
    int n = roundToUnits(movementCounter.y);
    if (n == 0) return false;
    movementCounter.y -= static_cast<float>(n);
    return MoveVExact(n);
}

bool Actor::MoveVExact(int moveV) {
    if (moveV == 0) return false;
    const int s = moveV > 0 ? 1 : -1;
    for (int i = 0; i != moveV; i += s) {
        if (s > 0 ? CheckColAtPlace({0.0f, 1.0f}, solid_layer) : OnGround()) {
            movementCounter.y = 0.0f;
            return true;
        }
        moveBy(0.0f, static_cast<float>(s));
    }
    return false;
}

bool Actor::MoveHExact(int moveH) {
    if (moveH == 0) return false;
    const int s = moveH > 0 ? 1 : -1;
    const float fs = static_cast<float>(s);
    int remaining = moveH;
    std::vector<Collider*> pushed; // filled only while pushing, which is rare
    while (true) {
        // Step up one-unit stairs, then down one-unit drops.
        if (CheckColAtPlace({fs, 0.0f}, solid_layer) && !CheckColAtPlace({fs, 1.0f}, solid_layer))
            moveBy(0.0f, 1.0f);
        if (!CheckColAtPlace({fs, 0.0f}, solid_layer) && !CheckColAtPlace({fs, -1.0f}, solid_layer) &&
            CheckColAtPlace({fs, -2.0f}, solid_layer))
            moveBy(0.0f, -1.0f);
        int next = remaining;
        if (CheckColAtPlace({fs, 0.0f}, solid_layer) && canPushBlock && onGround) {
            next = s;
            pushed.clear();
            CheckColAtPlaceAll({fs, 0.0f}, solid_layer, pushed);
            const Collider* own = myCollider.get();
            for (Collider* c : pushed) {
                if (c == own) continue; // never push oneself
                auto* block = dynamic_cast<PushBlock*>(c->gameObject().getComponent<Actor>());
                if (block && block != this && !block->MoveHExact(s)) pushing = true;
            }
        }
        if (CheckColAtPlace({fs, 0.0f}, solid_layer)) {
            movementCounter.x = 0.0f;
            return true;
        }
        moveBy(fs, 0.0f);
        remaining = next - s;
        if (next == s) return false;
    }
}

} // namespace ledge
