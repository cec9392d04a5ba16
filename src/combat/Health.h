#pragma once
// Hit points of anything that can be hurt: damage, invincibility after a hit, death with a delayed
// event, healing. It never destroys or disables its object; listeners of OnDeathEvent decide that.
#include "platform/Component.h"
#include "platform/Description.h"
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
    void describe(Describer& d) override {
        d.about("hit points, invincibility after a hit, death events");
        d.field("maxHealth", maxHealth, "hit points at activation and the ceiling of healing (1 or more to be alive)");
        d.field("invincible", invincible, "damage is refused while true");
        d.field("becomeInvincibleOnHit", becomeInvincibleOnHit, "a non-lethal hit starts invincibleTimeOnHit seconds of invincibility");
        d.field("invincibleTimeOnHit", invincibleTimeOnHit, "seconds of invincibility after a hit (0 or more)", Opt().atLeast(0));
        d.field("DieEventsAfterTime", DieEventsAfterTime, "seconds between death and OnDeathEvent (0 or more)", Opt().atLeast(0));
        d.field("OnTakeDamageEvent", OnTakeDamageEvent, "called on every accepted hit");
        d.field("OnTakeHealEvent", OnTakeHealEvent, "called on every accepted heal");
        d.field("OnDeathEvent", OnDeathEvent, "called DieEventsAfterTime seconds after death, if still dead");
        d.operation("TakeDamage", *this, &Health::TakeDamage, "deals damage (hit points)");
        d.operation("TakeHeal", *this, &Health::TakeHeal, "heals (hit points)");
        d.operation("Die", *this, &Health::Die, "kills");
        d.operation("SetUIHealthBar", *this, &Health::SetUIHealthBar, "shows the current health on the heart bar");
    }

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
