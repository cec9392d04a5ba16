#pragma once
// The melee hit box of a fighter: one live trigger area under its owner whose outline the attack
// animation switches between the attack shape and nothing. Every Health the live area starts to
// touch takes one hit per switching; the owner's own Health never does.
#include <cstdint>
#include <string_view>
#include <vector>

#include "combat/Health.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"

namespace ledge {

class HitBoxManager : public Component {
  public:
    LEDGE_COMPONENT(HitBoxManager)

    // Shapes the live area can take; anything other than AttackHitBox switches it off.
    enum class hitBoxes : std::int32_t { AttackHitBox = 0, clear = 1 };

    Ref<PolygonCollider> attack1; // template whose path 0 is the attack shape (level data)
    Ref<Health> owner;            // the owner's health, never hit; found on activation if not set

    void activate() override;
    void describe(Describer& d) override {
        d.about("the melee hit box the attack animation switches");
        d.field("attack1", attack1, "object whose polygon is the attack shape", Opt().isRequired());
        d.field("owner", owner, "the owner's health, never hit (else the object's own)");
        d.reference("colliders", colliders);
        d.reference("localCollider", localCollider);
        d.reference("healthsDamaged", healthsDamaged);
        d.operation("setHitBox", *this, &HitBoxManager::setHitBox, "switches the live area on (AttackHitBox) or off",
                    &hitBoxNames());
        d.operation("ClearHitBox", *this, &HitBoxManager::ClearHitBox, "switches the live area off");
    }
    static const EnumInfo& hitBoxNames();
    void triggerEnter(Collider& other) override;

    // Starts a new swing with the shape `val`, or switches the live area off for any other value.
    void setHitBox(hitBoxes val);
    // Switches the live area off and forgets the swing's targets; the owner's death calls this so a
    // swing cut short does not stay live through the respawn.
    void ClearHitBox() { setHitBox(hitBoxes::clear); }

    // The live trigger area (nullptr before activation), for tests and traces.
    const PolygonCollider* liveArea() const { return localCollider.get(); }
    bool isLive() const { return localCollider && localCollider->pathCount() > 0; }

  private:
    Health* targetOf(Collider& other) const;
    int meleeDamage() const;

    std::vector<Ref<PolygonCollider>> colliders; // shape table indexed by hitBoxes
    Ref<PolygonCollider> localCollider;
    std::vector<Ref<Health>> healthsDamaged;
};

} // namespace ledge
