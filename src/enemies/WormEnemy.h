#pragma once
// A ground enemy that walks back and forth under gravity: it draws a random direction when it has
// none, turns at walls and at the edges of the ground it walks on, falls when the ground goes, hurts
// the touching player, and after its death slides to a halt.
#include <cstdint>
#include <string_view>

#include "platform/Description.h"
#include "kinematics/Actor.h"
#include "platform/Animator.h"
#include "platform/Facings.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/StateMachine.h"
#include "platform/Vec2.h"

namespace ledge {

class WormEnemy : public Actor {
  public:
    LEDGE_COMPONENT(WormEnemy)

    enum class States : std::int32_t { Normal = 0, Death = 1 };
    static constexpr std::size_t kStateCount = 2;
    using Machine = StateMachine<WormEnemy, States, kStateCount>;

    std::int32_t DamageOnTouch = 1; // damage of one touch to the player
    float Gravity = 900.0f;         // approach rate of the fall speed to MaxFall, units/s^2
    float MaxFall = -160.0f;        // terminal vertical speed, units per second
    float RunReduce = 400.0f;       // approach rate of the walking speed (up and down), units/s^2
    float MaxRun = 90.0f;           // walking speed, units per second
    float RunAccel = 1000.0f;       // carried by the level data; the worm does not read it
    float AirMult = 0.65f;          // carried by the level data; the airborne factor is the constant 0.65
    Facings Facing = Facings::None; // mirroring: the object's x scale is -Facing (level data sets it)
    Ref<GameObject> SpriteHolder;   // child carrying the sprite; receives SpriteScale
    Vec2 SpriteScale{1.0f, 1.0f};   // squash and stretch, relaxed to (1, 1) every frame
    Ref<Animator> animator;         // plays "Idle", "Run" and "Death"
    MachineSlot<Machine> fsm;       // created in the creation step

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;
    void describe(Describer& d) override {
        d.about("an enemy that patrols platforms");
        d.field("DamageOnTouch", DamageOnTouch, "damage of one touch to the player, hit points (0 or more)", Opt().atLeast(0));
        d.field("Gravity", Gravity, "approach rate of the fall speed to MaxFall, units/s^2 (0 or more)", Opt().atLeast(0));
        d.field("MaxFall", MaxFall, "terminal fall speed, units/s (negative: downward)");
        d.field("RunReduce", RunReduce, "approach rate of the walking speed, units/s^2 (0 or more)", Opt().atLeast(0));
        d.field("MaxRun", MaxRun, "walking speed, units/s (0 or more)", Opt().atLeast(0));
        d.field("RunAccel", RunAccel, "kept for the level data; nothing reads it");
        d.field("AirMult", AirMult, "kept for the level data; nothing reads it");
        d.field("Facing", Facing, "mirroring of the sprite and the walking direction", Opt().named(facingNames()));
        d.field("SpriteHolder", SpriteHolder, "the child object that carries the sprite", Opt().isRequired());
        d.field("animator", animator, "plays \"Idle\", \"Run\" and \"Death\" (the prefab's sprite by default)");
        describeActor(d);
        d.operation("Die", *this, &WormEnemy::Die, "stops the worm for good");
        d.state(state(), stateNames());
    }
    static const EnumInfo& stateNames();

    // Final: the worm stops walking and slides to a halt. Level data wires it to Health.
    void Die();

    States state() const;
    bool isIn(States s) const { return fsm && fsm->is(s); }
    std::int32_t direction() const { return moveX; }

    // ---- state handlers, bound at creation
    void NormalUpdate();
    void DeathUpdate();

  private:
    static constexpr float kAirFactor = 0.65f;

    void fall(float dt);
    void UpdateSprite();

    std::int32_t moveX = 0; // walking direction: -1, 0, +1; every worm starts without one
};

} // namespace ledge
