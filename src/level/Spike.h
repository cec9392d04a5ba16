#pragma once
// Kills the player when it runs into the spike's points, judged by the sign of its speed when the
// contact begins. Its look (mirroring, rotation) is set up 0.1 s after activation.
#include <cstdint>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"
#include "platform/Sprite.h"

namespace ledge {

class Player;

class Spike : public Component {
  public:
    LEDGE_COMPONENT(Spike)

    // The side the points face. Level data may hold any value; only these four do anything.
    enum class Directions : std::int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

    Directions direction = Directions::Up;
    Ref<SpriteRenderer> Sprite; // found on the object at creation unless the level data set it

    void create() override;
    void describe(Describer& d) override {
        d.about("kills a player moving against its points");
        d.field("direction", direction, "the side the points face", Opt().named(directionNames()));
        d.field("Sprite", Sprite, "the picture the set-up turns (else the object's own)");
        d.operation("DelayedStart", *this, &Spike::DelayedStart, "orients the spike");
        d.operation("SetUp", *this, &Spike::SetUp, "orients the spike for a direction", &directionNames());
    }
    static const EnumInfo& directionNames();
    // Snaps to whole units (depth 1) and schedules DelayedStart after 0.1 s.
    void activate() override;
    void triggerEnter(Collider& other) override;

    // SetUp(direction) unless that has already happened.
    void DelayedStart();
    // Orients the spike for `dir`: Down mirrors the sprite, Left and Right rotate the object.
    void SetUp(Directions dir);
    // Kills a player that moves against the points.
    void OnPlayerTrigger(Player& player);

    bool setUp() const { return isSetup; }

  private:
    bool isSetup = false;
};

} // namespace ledge
