#pragma once
// Throws a falling player upward (the player's SpringBounce) and plays "Spring-Bounce". A rising
// player passes through untouched.
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"

namespace ledge {

class Player;

class Spring : public Component {
  public:
    LEDGE_COMPONENT(Spring)

    bool playerCanUse = true; // whether the spring reacts to the player
    Ref<Animator> animator;   // the spring's animation, set in the level data

    void describe(Describer& d) override {
        d.about("throws a falling player upward");
        d.field("playerCanUse", playerCanUse, "whether the spring reacts to the player (true: it throws)");
        d.field("animator", animator, "the spring's animation (plays \"Spring-Bounce\" on a throw)", Opt().isRequired());
    }
    void triggerEnter(Collider& other) override;

    // Bounces a falling player.
    void OnPlayerTrigger(Player& player);
};

} // namespace ledge
