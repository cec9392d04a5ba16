/*
 * Shared movement for solids that travel in whole units and take actors with them. A fractional
 * move is added to movementCounter, and the whole part goes to the derived class's exact move,
 * which steps one unit at a time using bumperAhead(), moveBy() and the moveActors functions. A
 * true result means a bumper stopped the walk.
 */
#include "solids/MovingSolid.h"

#include <algorithm>
#include <cmath>

#include "kinematics/Calc.h"
#include "platform/Scene.h"

namespace ledge {

namespace {

// Round to nearest, ties to even; a non-finite or absurd counter never turns into an endless walk.
int roundToUnits(float v) {
    if (!std::isfinite(v)) return 0;
    constexpr float kLimit = 100000.0f;
    v = std::clamp(v, -kLimit, kLimit);
    // In the default rounding mode 0.5 gives 0 and 1.5 gives 2.
    return static_cast<int>(std::nearbyint(v));
}

// Returns whether there is a whole unit to walk. A counter of 0.4 plus a move of 0.3 makes 0.7: n
// is 1 and -0.3 stays behind, so rounding errors do not add up over time.
bool integrate(float& counter, float move, int& n) {
    counter += move;
    if (!std::isfinite(counter)) counter = 0.0f;
    n = roundToUnits(counter);
    if (n == 0) return false;
    counter -= static_cast<float>(n);
    return true;
}

} // namespace

void MovingSolid::create() {
    if (!myCollider.wasSet())
        if (Collider* c = gameObject().getComponent<Collider>()) myCollider = c;
}

// The counter has already been reduced by n when the walk starts, so units left unwalked at a
// bumper are dropped.
bool MovingSolid::MoveHPlatform(float moveH) {
    int n = 0;
    return integrate(movementCounter.x, moveH, n) && MoveHExactPlatform(n);
}

bool MovingSolid::MoveVPlatform(float moveV) {
    int n = 0;
    return integrate(movementCounter.y, moveV, n) && MoveVExactPlatform(n);
}

bool MovingSolid::CheckColInDir(Vec2 dir, LayerMask layer) {
    const Collider* c = myCollider.get();
    if (!c) return false;
    Vec2 a, b;
    Probe::strip(c->bounds(), dir, a, b);
    return scene().collision().overlapArea(a, b, layer) != nullptr;
}

void MovingSolid::CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out) {
    const Collider* c = myCollider.get();
    if (!c) return;
    Vec2 a, b;
    Probe::strip(c->bounds(), dir, a, b);
    scene().collision().overlapAreaAll(a, b, layer, out);
}

// Replaces the contents of `out`, unlike CheckColsInDirAll(), which appends.
void MovingSolid::GetEntitiesOnDir(Vec2 dir, LayerMask layer, std::vector<Ref<Actor>>& out) {
    out.clear();
    hits_.clear();
    CheckColsInDirAll(dir, layer, hits_);
    for (Collider* c : hits_) {
        Actor* actor = c->gameObject().getComponent<Actor>();
        if (!actor) continue; // plain geometry, the solid's own collider included
        // An actor with several colliders in the strip is still moved once per pixel.
        bool listed = false;
        for (const Ref<Actor>& r : out)
            if (r.get() == actor) listed = true;
        if (!listed) out.emplace_back(actor);
    }
}

void MovingSolid::UpdateSprite() {
    // The easing is per late step, not per second.
    SpriteScale.x = Calc::Approach(SpriteScale.x, 1.0f, 0.04f);
    SpriteScale.y = Calc::Approach(SpriteScale.y, 1.0f, 0.04f);
    GameObject* holder = SpriteHolder.get();
    if (!holder) return;
    const Vec3 scale(SpriteScale.x, SpriteScale.y, 1.0f);
    // Writes the scale only when it differs, so a holder at rest is left alone.
    if (holder->localScale() != scale) holder->setLocalScale(scale);
}

// Clearing the counter drops the leftover fraction, so the next move away from the bumper starts
// from zero.
bool MovingSolid::bumperAhead(Vec2 dir, float& counter) {
    if (!CheckColInDir(dir, bumper_layer)) return false;
    counter = 0.0f;
    return true;
}

// Checks nothing itself; the exact moves ask bumperAhead() before each step.
void MovingSolid::moveBy(float dx, float dy) {
    const Vec3 p = gameObject().position();
    gameObject().setPosition(Vec2{p.x + dx, p.y + dy});
}

// References that have become empty are skipped. The result of the actor's step is ignored, so a
// blocked actor does not hold the solid back.
void moveActorsH(const std::vector<Ref<Actor>>& actors, int s) {
    for (const Ref<Actor>& r : actors)
        if (Actor* a = r.get()) a->MoveHExact(s);
}

void moveActorsV(const std::vector<Ref<Actor>>& actors, int s) {
    for (const Ref<Actor>& r : actors)
        if (Actor* a = r.get()) a->MoveVExact(s);
}

} // namespace ledge
