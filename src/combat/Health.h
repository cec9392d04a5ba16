#pragma once
// Hit points of anything that can be hurt: damage, invincibility after a hit, death with a delayed
// event, healing. It never destroys or disables its object; listeners of OnDeathEvent decide that.
#include "platform/Component.h"
#include "platform/EventList.h"
#include "platform/Sequence.h"

namespace ledge {

class Health : public Component {
  public:
    LEDGE_COMPONENT(Health)

    EventList OnTakeDamageEvent; // every accepted hit, before the death test
    EventList OnTakeHealEvent;   // every accepted heal
    EventList OnDeathEvent;      // DieEventsAfterTime after a death, if still dead then
    int maxHealth = 0;           // health at activation and the ceiling of healing
    int health = 0;
    bool dead = false;       // blocks damage and healing; only an outside component clears it
    bool invincible = false; // refuses damage while set
    bool becomeInvincibleOnHit = false;
    float invincibleTimeOnHit = 0.5f;
    float DieEventsAfterTime = 1.0f;

    void activate() override;
    void frameStep(float dt) override;
    void remapRefs(const CloneMap& map) override;
    bool call(std::string_view operation, const EventArg& arg) override;

    // True when the hit counted (not dead, not invincible).
    bool TakeDamage(int amount);
    // True when the heal counted (alive and below maxHealth).
    bool TakeHeal(int amount);
    // Marks the object dead and starts its delayed death event.
    void Die();
    // Shows the current health on the heart display, if there is one.
    void SetUIHealthBar();

    float invincibleTimeLeft() const { return invincibleTimer; }

  private:
    Sequence deathSequence();

    float invincibleTimer = 0.0f;
};

} // namespace ledge
