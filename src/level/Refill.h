#pragma once
// The dash refill: touched by a player whose dash is cooling down, it gives the dash back, hides for
// 2.5 s and then reappears.
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"
#include "platform/Sprite.h"

namespace ledge {

class Player;

class Refill : public Component {
  public:
    LEDGE_COMPONENT(Refill)

    static constexpr float kRespawnTime = 2.5f; // seconds the refill stays used up

    Ref<SpriteRenderer> Sprite; // shown while available; found on the object unless set

    void create() override;
    void describe(Describer& d) override {
        d.about("gives a cooling dash back");
        d.field("Sprite", Sprite, "shown while available (else the object's own)");
        d.operation("Respawn", *this, &Refill::Respawn, "makes the refill available again");
    }
    // Counts the used-up time down and then makes the refill available again.
    void frameStep(float dt) override;
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;

    // Makes the refill available again (and shows it).
    void Respawn();
    // Clears a running dash cooldown and uses the refill up; a ready dash leaves it available.
    void OnPlayerTrigger(Player& player);

    bool isPickable() const { return Pickable; }
    float respawnTimeLeft() const { return RespawnTimer; }

  private:
    void onTouch(Collider& other);

    bool Pickable = true;
    float RespawnTimer = 0.0f;
};

} // namespace ledge
