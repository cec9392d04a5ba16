#pragma once
// The muzzle of a shooter (the player's bow): on its animation's request it copies a projectile
// template at the gun barrel and sends it the way the shooter faces (the sign of its parent's
// horizontal scale).
#include <string_view>

#include "combat/Health.h"
#include "combat/Projectile.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace ledge {

class ProjectileSpawner : public Component {
  public:
    LEDGE_COMPONENT(ProjectileSpawner)

    Ref<Health> owner;          // the shooter's health, handed to each shot; found at creation if not set
    Ref<Projectile> projectile; // template of the shot (level data)
    Ref<GameObject> gunBarrel;  // where shots appear (level data)

    void create() override;
    void describe(Describer& d) override {
        d.about("fires a projectile template on its animation's request");
        d.field("projectile", projectile, "template of the shot", Opt().isRequired().toTemplate());
        d.field("gunBarrel", gunBarrel, "where shots appear", Opt().isRequired());
        d.field("owner", owner, "the shooter's health, never hit (else the object's own)");
        d.operation("InstantiateProjectile", *this, &ProjectileSpawner::InstantiateProjectile, "fires one shot");
    }

    // Fires one shot; returns it, or nullptr when a reference it needs is missing.
    Projectile* InstantiateProjectile();
};

} // namespace ledge
