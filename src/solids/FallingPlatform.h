#pragma once
// A stationary platform that gives way shortly after an actor has stood on it: it waits, plays
// "Fall" and stops being collidable. It never moves; a reset puts it back ("Idle", collidable).
#include <vector>

#include "level/CollisionLayers.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Layers.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Vec2.h"

namespace ledge {

class FallingPlatform : public Component {
  public:
    LEDGE_COMPONENT(FallingPlatform)

    // The only layer searched for actors standing on the platform.
    static constexpr LayerMask kActorLayers = layerBit(Layer::Default);

    bool isTriggered = false;       // the fall has been started by an actor; it stops watching
    float timeBeforeFalling = 0.5f; // seconds between the trigger and the fall
    float destroyAfterTime = 0.5f;  // length of the fall sequence's last wait; nothing follows it
    Ref<BoxCollider> myCollider;    // disabled by the fall, enabled by a reset
    Ref<Animator> myAnimator;       // plays "Fall" and "Idle"

    void create() override;
    void describe(Describer& d) override {
        d.about("a platform that gives way after being stood on");
        d.field("isTriggered", isTriggered, "already set off (true: never falls until reset)");
        d.field("timeBeforeFalling", timeBeforeFalling, "seconds between the trigger and the fall (0 or more)", Opt().atLeast(0));
        d.field("destroyAfterTime", destroyAfterTime, "length of the fall sequence's last wait, s (0 or more)", Opt().atLeast(0));
        d.field("myCollider", myCollider, "the box the fall disables (else the object's own)");
        d.field("myAnimator", myAnimator, "plays \"Fall\" and \"Idle\" (else the object's own or a child's)");
        d.operation("Start Falling", *this, &FallingPlatform::startFalling, "starts the fall");
        d.operation("startFalling", *this, &FallingPlatform::startFalling, "starts the fall");
        d.operation("Reset Platform", *this, &FallingPlatform::ResetPlatform, "puts the platform back");
        d.operation("ResetPlatform", *this, &FallingPlatform::ResetPlatform, "puts the platform back");
        d.state(phase(), phaseNames());
    }

    // The platform has no state field; its three phases follow from the trigger and the collider.
    enum class Phase : std::int32_t { Waiting = 0, Triggered = 1, Fallen = 2 };
    Phase phase() const;
    static const EnumInfo& phaseNames();
    // Watches for a grounded actor in the top side strip.
    void frameStep(float dt) override;

    // Back to the initial state: not triggered, "Idle", collidable. A running fall goes on.
    void ResetPlatform();
    // Starts the fall without setting isTriggered (a designer command).
    void startFalling();

    // Any collider on `layer` in the box shrunk by 0.1 and shifted by extraPos (own included).
    bool CheckColAtPlace(Vec2 extraPos, LayerMask layer);
    // Appends every collider on `layer` in the side strip for `dir`.
    void CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out);

  private:
    Sequence fallSequence();

    std::vector<Collider*> hits_; // reused query buffer
};

} // namespace ledge
