#pragma once
// Operations the player's animation clips call at chosen frames: the end of an attack and a camera
// shake. Sits on the animated sprite object, a child of the player.
#include <string_view>

#include "platform/Component.h"
#include "platform/Description.h"

namespace ledge {

class AnimatorEvents : public Component {
  public:
    LEDGE_COMPONENT(AnimatorEvents)

    void describe(Describer& d) override {
        d.about("operations the player's animation clips call");
        d.operation("PlayerBackToNormalState", *this, &AnimatorEvents::PlayerBackToNormalState, "ends an attack");
        d.operation("Shake", *this, &AnimatorEvents::Shake, "a short horizontal camera shake");
    }

    // Ends an attack: the Player on this object or its parents goes back to Normal. An event that
    // arrives while the player is respawning is ignored, so a clip can never cut the glide short.
    void PlayerBackToNormalState();
    // A short horizontal shake of the camera, when there is one.
    void Shake();
};

} // namespace ledge
