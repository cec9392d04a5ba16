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

    EventList OnTakeDamageEvent;
    EventList OnTakeHealEvent;
    EventList OnDeathEvent;
    int maxHealth = 0;
    int health = 0;
    bool dead = false;
    bool invincible = false;
    bool becomeInvincibleOnHit = false;
    float invincibleTimeOnHit = 0.5f;
    float DieEventsAfterTime = 1.0f;

    void activate() override;
    void frameStep(float dt) override;
    void remapRefs(const CloneMap& map) override;
    bool call(std::string_view operation, const EventArg& arg) override;

    bool TakeDamage(int amount);
    bool TakeHeal(int amount);
    void Die();
    void SetUIHealthBar();

    float invincibleTimeLeft() const { return invincibleTimer; }

private:
    Sequence deathSequence();

    float invincibleTimer = 0.0f;
    SequenceId deathRoutine_ = 0;
};

} // namespace ledge
