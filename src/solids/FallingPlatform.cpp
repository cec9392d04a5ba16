/*
 * Watches for an actor standing on the platform and then runs a timed sequence that plays "Fall"
 * and disables the collider. frameStep() does the watching and isTriggered stops it after the
 * first hit, until ResetPlatform() clears the flag. The phase is worked out from that flag and the
 * collider, so there is no separate state to keep in step.
 */
#include "solids/FallingPlatform.h"

#include "kinematics/Actor.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

namespace {

// A dead player gliding back keeps the onGround of its last living frame: it stands on nothing,
// as doors and pickups also see it.
bool standsOnSomething(const Actor& actor) {
    if (!actor.onGround) return false;
    const auto* player = dynamic_cast<const Player*>(&actor);
    return !player || !player->isIn(Player::States::Respawn);
}

} // namespace

// The collider is asked first: once disabled it means Fallen, whatever isTriggered says. Without a
// collider only the flag decides.
FallingPlatform::Phase FallingPlatform::phase() const {
    const BoxCollider* collider = myCollider.get();
    if (collider && !collider->enabled) return Phase::Fallen;
    return isTriggered ? Phase::Triggered : Phase::Waiting;
}

// The numbers have to match the values of Phase.
const EnumInfo& FallingPlatform::phaseNames() {
    static const EnumInfo names{"FallingPlatform.Phase", {{"Waiting", 0}, {"Triggered", 1}, {"Fallen", 2}}};
    return names;
}

// References already set are kept; the search only fills in those left unset.
void FallingPlatform::create() {
    if (!myCollider.wasSet()) {
        if (BoxCollider* box = gameObject().getComponent<BoxCollider>())
            myCollider = box;
        else
            log("This Falling Platform has no Collider Attached to it");
    }
    if (!myAnimator.wasSet()) {
        if (Animator* a = gameObject().getComponentInChildren<Animator>())
            myAnimator = a;
        else
            log("This falling platform has no animator attached to it");
    }
}

void FallingPlatform::frameStep(float) {
    if (isTriggered) return;
    // One cheap query answers the common case: nobody above.
    if (!CheckColAtPlace({0.0f, 1.0f}, kActorLayers)) return;
    // CheckColsInDirAll() appends, so the reused buffer must be emptied first.
    hits_.clear();
    CheckColsInDirAll({0.0f, 1.0f}, kActorLayers, hits_);
    for (Collider* c : hits_) {
        const Actor* actor = c->gameObject().getComponent<Actor>();
        // The flag the actor's own frame step wrote: one jumping through the strip does not count.
        if (actor && standsOnSomething(*actor)) {
            // With the flag set, later frame steps return at once, so a standing actor does not
            // start a new sequence every frame.
            isTriggered = true;
            scene().startSequence(*this, fallSequence());
            return;
        }
    }
}

void FallingPlatform::ResetPlatform() {
    isTriggered = false;
    if (Animator* a = myAnimator.get()) a->play("Idle");
    if (BoxCollider* box = myCollider.get(); box && !box->enabled) box->enabled = true;
}

void FallingPlatform::startFalling() {
    scene().startSequence(*this, fallSequence());
}

// With the defaults the collider goes off 0.5 s after the start and the sequence ends at 1 s. The
// references are looked up after the wait, not before it, because they may have become empty
// meanwhile.
Sequence FallingPlatform::fallSequence() {
    co_await WaitSeconds{timeBeforeFalling};
    if (Animator* a = myAnimator.get()) a->play("Fall");
    if (BoxCollider* box = myCollider.get(); box && box->enabled) box->enabled = false;
    co_await WaitSeconds{destroyAfterTime};
}

// Tells only whether something is there; without a collider the answer is false, so the platform
// is never triggered by an actor.
bool FallingPlatform::CheckColAtPlace(Vec2 extraPos, LayerMask layer) {
    const BoxCollider* box = myCollider.get();
    if (!box) return false;
    Vec2 a, b;
    Probe::rect(box->bounds(), extraPos, a, b);
    return scene().collision().overlapArea(a, b, layer) != nullptr;
}

void FallingPlatform::CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out) {
    const BoxCollider* box = myCollider.get();
    if (!box) return;
    Vec2 a, b;
    Probe::strip(box->bounds(), dir, a, b);
    scene().collision().overlapAreaAll(a, b, layer, out);
}

} // namespace ledge
