/*
 * Declares the user's actor: its tuning, its inputs, and the handlers its state machine calls.
 * Input arrives in public fields; frameStep() turns it into moveX, moveY and the jump buffer and
 * runs the timers, while lateStep() moves the body by Speed, updates the sprite and tests for
 * being crushed. All states share these fields, so a value left by one is seen by the next.
 * create() has to run before activate(), which already changes state. Die() leads into Respawn,
 * where the player's own part of both steps is skipped.
 */
#pragma once
// The actor the user controls. This file declares the whole class; the frame driver (creation,
// activation, frame step, late step, Die) is in Player.cpp and each state's handlers live in a file
// of their own (PlayerNormal.cpp, PlayerJump.cpp, PlayerDash.cpp, PlayerLadder.cpp, PlayerLedge.cpp,
// PlayerRespawn.cpp, PlayerDucking.cpp, PlayerSprite.cpp).
#include <cstdint>
#include <memory>

#include "platform/Description.h"
#include "kinematics/Actor.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Facings.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/StateMachine.h"
#include "platform/Vec2.h"

namespace ledge {

// Handlers are members without parameters that return void, or a Sequence for a timed entry,
// because the machine stores them as member pointers of those two types.
class Player : public Actor {
  public:
    LEDGE_COMPONENT(Player)

    enum class States : std::int32_t {
        // The numbers are repeated in stateNames(); a state added or renumbered here must be
        // changed there too, or stateName() gives "?" or the wrong name.
        Normal = 0,
        Ducking = 1,
        LadderClimb = 2,
        Dash = 3,
        Respawn = 4,
        LedgeGrab = 5,
        LedgeClimb = 6,
        Attack = 7,
        BowAttack = 8,
    };
    // Sizes the machine's slot table. A tenth bound state would find no free slot and bind() would
    // return without storing it, so raise this along with the enumeration.
    static constexpr std::size_t kStateCount = 9;
    using Machine = StateMachine<Player, States, kStateCount>;

    // ---- tuning (level data may set these)
    float Gravity = 900.0f;
    // Vertical speeds are positive upward, so this limit is negative while Gravity is given as a
    // positive number.
    float MaxFall = -160.0f;
    float FastFall = -240.0f;
    float MaxRun = 90.0f;
    // At 1000 units/s^2 the top speed of 90 is reached from rest in 0.09 s.
    float RunAccel = 1000.0f;
    float RunReduce = 400.0f;
    // Scales the horizontal acceleration: 1000 * 0.65 gives 650 units/s^2 in the air.
    float AirMult = 0.65f;
    float JumpSpeed = 135.0f;
    float JumpHBoost = 40.0f;
    // Holding jump for the full time at the default take-off speed rises 135 * 0.2 = 27 units
    // before gravity slows it.
    float VariableJumpTime = 0.2f;
    float SpringJumpSpeed = 275.0f;
    float SpringJumpVariableTime = 0.05f;
    float WallJumpForceTime = 0.16f;
    float WallJumpHSpeed = 130.0f;
    std::int32_t WallJumpCheckDist = 2;
    float WallSlideStartMax = -20.0f;
    // Reload value for wallSlideTimer, copied in on each grounded frame; a change made in the air
    // takes effect at the next landing.
    float WallSlideTime = 1.2f;
    float DashSpeed = 240.0f;
    float EndDashSpeed = 160.0f;
    // An upward dash ends at 160 * 0.75 = 120 units/s along the vertical.
    float EndDashUpMult = 0.75f;
    // At the default speed this covers 240 * 0.15 = 36 units.
    float DashTime = 0.15f;
    float DashCooldown = 0.4f;
    float clingTime = 0.125f;
    float JumpGraceTime = 0.1f;
    // Zero or less turns buffering off: a press then counts only in the frame it is made.
    float JumpBufferTime = 0.1f;
    float LadderClimbSpeed = 60.0f;
    // ---- inputs, written by the input layer
    std::int32_t HorizontalInput = 0;
    std::int32_t VerticalInput = 0;
    // Gates CanShoot() together with the bow cooldown.
    bool Shoot = false;
    // Despite its name this is the melee request: CanAttack() tests it with roarCooldownTimer.
    bool Roar = false;
    bool Leap = false;
    // ---- combat tuning
    std::int32_t MeleeAttackDamage = 1;
    float MeleeAttackCooldownTime = 1.0f;
    float BowAttackCooldownTime = 1.0f;
    // ---- run-time state that other parts read
    Facings Facing = Facings::None; // the player prefab starts facing Right
    // frameStep() resets it to 0 every frame outside Respawn, so a continuing slide has to set it
    // each frame.
    std::int32_t wallSlideDir = 0;
    bool isInLadder = false;
    float RespawnTime = 0.0f;
    // create() makes this box the actor's collider, but only when the ducking box is set as well.
    Ref<BoxCollider> myNormalCollider;
    Ref<BoxCollider> myDuckingCollider;
    float DuckingFrictionMultiplier = 0.5f;
    // The horizontal input in effect: a copy of HorizontalInput, or forceMoveX while a forced move
    // runs. Logic that read HorizontalInput directly would bypass the forced move.
    std::int32_t moveX = 0;
    std::int32_t moveY = 0;
    Ref<GameObject> SpriteHolder;
    // Landing sets it to (1.35, 0.65) in the late step, just before the moves and the sprite step.
    Vec2 SpriteScale{1.0f, 1.0f};
    Ref<Animator> animator;
    Ref<GameObject> DustParticle;
    Ref<GameObject> DashDustParticle;
    MachineSlot<Machine> fsm; // created in the creation step

    // ---- engine callbacks
    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
    // Publishes tuning, references and operations by name. The private timers are left out, and
    // the state shown comes from state(), so it reads Normal before the first change.
    void describe(Describer& d) override {
        d.about("the actor the user controls");
        d.field("Gravity", Gravity, "downward acceleration in the air, units/s^2 (positive pulls down)");
        d.field("MaxFall", MaxFall, "terminal fall speed, units/s (negative: downward)");
        d.field("FastFall", FastFall, "kept for the level data; nothing reads it");
        d.field("MaxRun", MaxRun, "top running speed, units/s (0 or more)");
        d.field("RunAccel", RunAccel, "acceleration toward the input direction, units/s^2");
        d.field("RunReduce", RunReduce, "deceleration above top speed and when stopping, units/s^2");
        d.field("AirMult", AirMult, "factor on horizontal acceleration in the air (1: as on the ground)");
        d.field("JumpSpeed", JumpSpeed, "take-off speed of a jump and a wall jump, units/s (positive: upward)");
        d.field("JumpHBoost", JumpHBoost, "horizontal speed added per unit of input on a jump, units/s");
        d.field("VariableJumpTime", VariableJumpTime, "how long holding jump keeps the take-off speed, s");
        d.field("SpringJumpSpeed", SpringJumpSpeed, "take-off speed of a spring bounce, units/s (positive: upward)");
        d.field("SpringJumpVariableTime", SpringJumpVariableTime, "variable-jump time after a spring bounce, s");
        d.field("WallJumpForceTime", WallJumpForceTime, "how long the input is forced after a wall jump, s");
        d.field("WallJumpHSpeed", WallJumpHSpeed, "horizontal speed of a wall jump, units/s (away from the wall)");
        d.field("WallJumpCheckDist", WallJumpCheckDist, "extra reach of the wall-jump wall test, units");
        d.field("WallSlideStartMax", WallSlideStartMax, "fall-speed limit at the start of a wall slide, units/s (negative: downward)");
        d.field("WallSlideTime", WallSlideTime, "seconds over which the wall-slide limit relaxes to MaxFall");
        d.field("DashSpeed", DashSpeed, "speed along the dash direction, units/s");
        d.field("EndDashSpeed", EndDashSpeed, "speed along the dash direction when the dash ends, units/s");
        d.field("EndDashUpMult", EndDashUpMult, "factor on an upward end-of-dash speed");
        d.field("DashTime", DashTime, "seconds the dash speed is held");
        d.field("DashCooldown", DashCooldown, "seconds from a dash until the next is allowed");
        d.field("clingTime", clingTime, "how long the player sticks to a wall it meets in the air, s");
        d.field("JumpGraceTime", JumpGraceTime, "seconds after leaving the ground a jump is still allowed");
        d.field("JumpBufferTime", JumpBufferTime, "seconds a jump press is remembered");
        d.field("LadderClimbSpeed", LadderClimbSpeed, "climbing speed on ladders, units/s");
        d.field("MeleeAttackDamage", MeleeAttackDamage, "damage of one melee hit, hit points");
        d.field("MeleeAttackCooldownTime", MeleeAttackCooldownTime, "seconds between melee attacks");
        d.field("BowAttackCooldownTime", BowAttackCooldownTime, "seconds between bow shots");
        d.field("Facing", Facing, "the direction the player starts facing", Opt().named(facingNames()));
        d.field("RespawnTime", RespawnTime, "seconds of the glide back to the respawn point");
        d.field("DuckingFrictionMultiplier", DuckingFrictionMultiplier, "factor on RunReduce while ducking");
        d.field("SpriteHolder", SpriteHolder, "the child object that carries the sprite", Opt().isRequired());
        d.field("DustParticle", DustParticle, "particle template of the jump dust", Opt().toTemplate());
        d.field("DashDustParticle", DashDustParticle, "particle template of dash and wall-slide dust", Opt().toTemplate());
        d.field("myNormalCollider", myNormalCollider, "the standing box (the prefab's own 8 x 14 box by default)");
        d.field("myDuckingCollider", myDuckingCollider, "the box while ducking (the prefab's own low box by default)");
        d.field("animator", animator, "the animation the sprite step plays (the prefab's sprite by default)");
        describeActor(d);
        d.operation("Die", *this, &Player::Die, "kills the player: it glides back to the respawn point");
        d.operation("Jump", *this, &Player::Jump, "a ground jump");
        d.operation("SpringBounce", *this, &Player::SpringBounce, "a spring's throw upward");
        d.operation("UseRefillDash", *this, &Player::UseRefillDash, "gives a cooling dash back");
        d.state(state(), stateNames());
    }
    static const EnumInfo& stateNames();

    // ---- predicates (no side effects)
    bool CanDuck() const;
    // Reads the "Dash" press straight from the scene's input, while CanAttack() and CanShoot()
    // rely on fields the input layer has filled in.
    bool CanDash() const;
    bool CanAttack() const;
    bool CanShoot() const;

    // ---- operations
    void Die();
    void Jump();
    bool WallJumpCheck(std::int32_t dir);
    void WallJump(std::int32_t dir);
    void SpringBounce();
    bool UseRefillDash();
    bool CanClimbLadder(std::int32_t targetX, std::int32_t direction);
    void ClimbLadder(std::int32_t targetX, std::int32_t direction);
    bool CanGrabLedge(std::int32_t targetY, std::int32_t direction);
    void GrabLedge(std::int32_t targetY, std::int32_t direction);
    void UpdateSprite();

    States state() const;
    // False for every state until the machine exists and has made its first change, so it can be
    // called before creation.
    bool isIn(States s) const { return fsm && fsm->is(s); }
    static const char* stateName(States s);

    // Read-outs for traces and tests.
    float dashCooldownLeft() const { return dashCooldownTimer; }
    float jumpGraceLeft() const { return jumpGraceTimer; }
    float varJumpLeft() const { return varJumpTimer; }
    Vec2 dashDirection() const { return DashDir; }
    // The limit in force now; it differs from the MaxFall tuning value in more than the first
    // letter's case.
    float currentMaxFall() const { return maxFall; }
    // This time is clamped at zero. The other countdowns can end just below it: 0.01 s less a step
    // of 0.016 s reads -0.006, so test them with <= 0.
    float wallSlideLeft() const { return wallSlideTimer; }
    float forcedMoveLeft() const { return forceMoveXTimer; }
    float roarCooldownLeft() const { return roarCooldownTimer; }
    float shootCooldownLeft() const { return shootCooldownTimer; }
    // The pull-up's fixed move from the hang (the level check compares the box with it).
    Vec2 ledgeClimbMove() const { return extraPosOnClimb; }

    // ---- state handlers, bound by state at creation
    void NormalUpdate();
    // Entry and exit handlers run inside changeState(), so their effects are in place when that
    // call returns.
    void DuckingEnter();
    void DuckingUpdate();
    void DuckingExit();
    void LadderClimbEnter();
    void LadderClimbUpdate();
    void LadderClimbExit();
    // A coroutine: calling it runs none of its body. The machine hands the Sequence to the scene,
    // which runs it up to its first wait within the state change.
    Sequence DashEnter();
    // Called each frame while Dash is current, alongside the sequence from DashEnter().
    void DashUpdate();
    void RespawnEnter();
    void RespawnUpdate();
    void RespawnExit();
    void LedgeGrabEnter();
    void LedgeGrabUpdate();
    void LedgeClimbEnter();
    void LedgeClimbUpdate();
    void LedgeClimbExit();
    void AttackEnter();
    void AttackUpdate();
    void BowAttackEnter();
    void BowAttackUpdate();

  private:
    // Needs the machine to exist, so create() calls it after fsm.create().
    void bindStates();
    // The Normal state's searches; true when they changed state.
    bool ladderSearch();
    bool ledgeSearch();
    void emitDust(const Ref<GameObject>& particle, int amount, Vec2 position, Vec2 range);

    // ---- private run-time fields, in declaration order
    float respawnTimer = 0.0f;
    Vec2 respawnPosition;
    // The previous frame's moveY, saved just before the new input overwrites it, so a change of
    // vertical input can be detected.
    std::int32_t oldMoveY = 0;
    float varJumpSpeed = 0.0f;
    float varJumpTimer = 0.0f;
    std::int32_t forceMoveX = 0;
    // While positive, forceMoveX replaces the horizontal input. It is tested before dt is taken
    // off, so 0.02 s left at a step of 0.016 s still forces two frames.
    float forceMoveXTimer = 0.0f;
    float maxFall = 0.0f;
    // Refilled on the ground and spent only by sliding, so several slides in one airborne stretch
    // share the same time.
    float wallSlideTimer = 0.0f;
    Vec2 DashDir;
    float dashCooldownTimer = 0.0f;
    // The frame step only ever sets this to true, on the ground or clear of walls; it does not
    // clear it when a cling ends.
    bool canStick = false;
    bool sticking = false;
    // Runs down only while sticking is true, and clears that flag on reaching zero.
    float stickTimer = 0.0f;
    float jumpGraceTimer = 0.0f;
    // Counts down only while jumpIsInsideBuffer is true, so it stops soon after passing zero.
    float jumpBufferTimer = 0.0f;
    bool jumpIsInsideBuffer = false;
    // Cooldown of the melee attack, tested by CanAttack().
    float roarCooldownTimer = 0.0f;
    float shootCooldownTimer = 0.0f;
    float moveToRespawnPositionAfter = 0.5f;
    float moveToRespawnPosTimer = 0.0f;
    float ledgeClimbTime = 1.0f;
    float ledgeClimbTimer = 0.0f;
    Vec2 extraPosOnClimb{10.0f, 16.0f};

    // ---- our own bookkeeping
    Vec2 activationPosition_; // where a respawn glides back to when no spawn point exists
    bool restartAttackClip = false; // an attack was entered: its clip starts over in this frame's sprite step
};

} // namespace ledge
