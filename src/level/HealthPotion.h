#pragma once
// Heals the touching player once, then disappears; it waits while the player is at full health.
#include <cstdint>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"

namespace ledge {

class Player;

class HealthPotion : public Component {
  public:
    LEDGE_COMPONENT(HealthPotion)

    std::int32_t healAmount = 1; // hit points restored

    void describe(Describer& d) override {
        d.about("heals the player once");
        d.field("healAmount", healAmount, "hit points restored, up to the player's maxHealth (0 or more)", Opt().atLeast(0));
    }
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;

    // Heals through the player's Health; an accepted heal uses the potion up and destroys it.
    void OnPlayerTrigger(Player& player);

    bool isPickable() const { return Pickable; }

  private:
    void onTouch(Collider& other);

    bool Pickable = true;
};

} // namespace ledge
