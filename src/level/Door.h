#pragma once
// A trigger area that ends the level once: the first touch by the player calls the game manager's
// NextLevel.
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"

namespace ledge {

class Player;

class Door : public Component {
  public:
    LEDGE_COMPONENT(Door)

    bool Pickable = true; // the door can still be used; cleared when it is used

    void describe(Describer& d) override {
        d.about("ends the level when touched");
        d.field("Pickable", Pickable, "can still be used (false: touching it does nothing)");
    }
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;

    // Ends the level through the game manager (the player argument is not used).
    void OnPlayerTrigger(Player& player);

  private:
    void onTouch(Collider& other);
};

} // namespace ledge
