#pragma once
// A shot: flies in whole-unit steps at a constant per-frame velocity, hurts the first Health it
// meets that is not its shooter's and not already tried, and vanishes on such a hit or on its solid
// layer. One that leaves the level (the tilemaps' boxes grown by OutOfBoundsMargin) vanishes too.
#include <cstdint>
#include <string_view>
#include <vector>

#include "combat/Health.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Layers.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"
#include "platform/Vec2.h"

namespace ledge {

class Projectile : public Component {
  public:
    LEDGE_COMPONENT(Projectile)

    Vec2 Speed;                      // units per frame (not per second); the spawner mirrors x
    std::int32_t DamageOnHit = 0;    // dealt to a target
    LayerMask solid_layer = 0;       // its highest layer stops the projectile
    Ref<Health> owner;               // the shooter's health, never damaged (set by the spawner)
    float OutOfBoundsMargin = 64.0f; // how far past the level's tiles a shot may fly before it vanishes

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void triggerEnter(Collider& other) override;
    void describe(Describer& d) override {
        d.about("a shot that flies and hurts what it meets");
        d.field("Speed", Speed, "units per frame (not per second); the spawner mirrors x for a shooter facing left");
        d.field("DamageOnHit", DamageOnHit, "damage dealt to a target, hit points (0 or more)", Opt().atLeast(0));
        d.field("solid_layer", solid_layer, "its highest layer stops the shot");
        d.field("OutOfBoundsMargin", OutOfBoundsMargin, "how far past the tiles a shot may fly, units (0 or more)",
                Opt().atLeast(0));
        d.reference("owner", owner);
        d.reference("rb2D", rb2D);
        d.reference("healthsDamaged", healthsDamaged);
        d.operation("DestroyMe", *this, &Projectile::DestroyMe, "removes the shot");
    }

    void DestroyMe();

    // The layer that stops the projectile: the highest layer of `mask`, or -1 for an empty mask.
    static int stoppingLayer(LayerMask mask);

    Vec2 position() const { return Position; }
    Vec2 remainder() const { return movementCounter; }

  private:
    void findLevelBounds();
    bool outsideLevel() const;

    Vec2 Position;
    Vec2 movementCounter;
    Ref<Rigidbody> rb2D;
    std::vector<Ref<Health>> healthsDamaged;

    Aabb levelBounds_;
    bool hasLevelBounds_ = false;
};

} // namespace ledge
