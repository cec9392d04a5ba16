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
    // Within the limit, adding and taking away 1.5 * 2^23 leaves exactly the nearest integer, ties
    // to even, as nearbyint does in the default rounding mode, without a call into the library.
    constexpr float kRound = 12582912.0f;
    return static_cast<int>((v + kRound) - kRound);
}

// Whether a probe's area is blocked, given the first collider found there. One query answers the
// common cases: nothing there, or something that is not the actor itself. Only when the first find
// is the actor's own collider does the full list decide.
inline bool blockedBy(CollisionWorld& world, const Collider* own, const Collider* first, const Aabb& area,
                      LayerMask layer, std::vector<Collider*>& hits) {
    if (!first) return false;
    if (first != own) return true;
    hits.clear();
    world.overlapAll(area, layer, hits);
    for (const Collider* c : hits)
        if (c != own) return true;
    return false;
}

// CheckColAtPlace from a collider box the caller has read.
inline bool blockedAt(CollisionWorld& world, const Collider* own, const ColliderBox& box, Vec2 extraPos,
                      LayerMask layer, std::vector<Collider*>& hits) {
    if (layer == 0) return false;
    const Aabb area = Probe::area(box, extraPos);
    return blockedBy(world, own, world.overlapArea(area, layer), area, layer, hits);
}

// blockedAt at two heights of one horizontal shift, in one query: the two areas have the same
// columns, which the tile test then works out once.
inline void blockedAtHeights(CollisionWorld& world, const Collider* own, const ColliderBox& box, float dx,
                             float dyA, float dyB, LayerMask layer, std::vector<Collider*>& hits, bool& a,
                             bool& b) {
    a = b = false;
    if (layer == 0) return;
    const Aabb areaA = Probe::area(box, {dx, dyA}), areaB = Probe::area(box, {dx, dyB});
    Collider *firstA, *firstB;
    world.overlapAreas(areaA, areaB, layer, firstA, firstB);
    a = blockedBy(world, own, firstA, areaA, layer, hits);
    b = blockedBy(world, own, firstB, areaB, layer, hits);
}

// CollisionSelf from a collider box the caller has read.
bool anythingInside(CollisionWorld& world, const ColliderBox& box, LayerMask layer) {
    return world.overlapArea(Probe::area(box, {0.0f, 0.0f}), layer) != nullptr;
}

} // namespace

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

Collider* Actor::collider() const { return myCollider.getFrom(gameObject().id()); }

bool Actor::colliderBox(ColliderBox& box) const {
    Collider* c = collider();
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
    const Collider* own = collider();
    return own && blockedAt(scene().collision(), own, own->bounds(), extraPos, layer, hits_);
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
    const Collider* own = collider();
    if (!own) return false;
    CollisionWorld& world = scene().collision();
    const ColliderBox box = own->bounds();
    if (blockedAt(world, own, box, {0.0f, -1.0f}, solid_layer, hits_)) return true;
    // A one-way platform carries the actor only if it is not already inside one where it stands.
    if (blockedAt(world, own, box, {0.0f, -1.0f}, oneway_layer, hits_))
        return !anythingInside(world, box, oneway_layer);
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
    CollisionWorld& world = scene().collision();
    const Collider* own = collider();
    // Probes are pure, so the box is read again only after something has moved.
    ColliderBox box;
    auto readBox = [&] {
        if (own) box = own->bounds();
    };
    auto blocked = [&](float dy) { return own && blockedAt(world, own, box, {fs, dy}, solid_layer, hits_); };
    // The way ahead and the ground under it, asked together (whether or not the ground is needed).
    auto blockedAheadAndBelow = [&](bool& below) {
        bool ahead = false;
        below = false;
        if (own) blockedAtHeights(world, own, box, fs, 0.0f, -1.0f, solid_layer, hits_, ahead, below);
        return ahead;
    };
    int remaining = moveH;
    std::vector<Collider*> pushed; // filled only while pushing, which is rare
    while (true) {
        readBox();
        bool below;
        bool ahead = blockedAheadAndBelow(below);
        // Step up one-unit stairs, then down one-unit drops.
        if (ahead && !blocked(1.0f)) {
            moveBy(0.0f, 1.0f);
            readBox();
            ahead = blockedAheadAndBelow(below);
        }
        if (!ahead && !below && blocked(-2.0f)) {
            moveBy(0.0f, -1.0f);
            readBox();
            ahead = blocked(0.0f);
        }
        int next = remaining;
        if (ahead && canPushBlock && onGround) {
            next = s;
            pushed.clear();
            CheckColAtPlaceAll({fs, 0.0f}, solid_layer, pushed);
            for (Collider* c : pushed) {
                if (c == own) continue; // never push oneself
                auto* block = dynamic_cast<PushBlock*>(c->gameObject().getComponent<Actor>());
                if (block && block != this && !block->MoveHExact(s)) pushing = true;
            }
            readBox(); // a pushed block might carry this actor as its child
            ahead = blocked(0.0f);
        }
        if (ahead) {
            movementCounter.x = 0.0f;
            return true;
        }
        moveBy(fs, 0.0f);
        remaining = next - s;
        if (next == s) return false;
    }
}

} // namespace ledge
