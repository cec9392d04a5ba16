#pragma once
// The actor the user controls. This file declares the whole class; the frame driver (creation,
// activation, frame step, late step, Die) is in Player.cpp and each state's handlers live in a file
// of their own (PlayerNormal.cpp, PlayerJump.cpp, PlayerDash.cpp, PlayerLadder.cpp, PlayerLedge.cpp,
// PlayerRespawn.cpp, PlayerDucking.cpp, PlayerSprite.cpp).
#include <cstdint>
#include <memory>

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

class Player : public Actor {
  public:
    LEDGE_COMPONENT(Player)

    enum class States : std::int32_t {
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
    static constexpr std::size_t kStateCount = 9;
    using Machine = StateMachine<Player, States, kStateCount>;

    // ---- tuning (level data may set these)
    float Gravity = 900.0f;
    float MaxFall = -160.0f;
    float FastFall = -240.0f;
    float MaxRun = 90.0f;
    float RunAccel = 1000.0f;
    float RunReduce = 400.0f;
    float AirMult = 0.65f;
    float JumpSpeed = 135.0f;
    float JumpHBoost = 40.0f;
    float VariableJumpTime = 0.2f;
    float SpringJumpSpeed = 275.0f;
    float SpringJumpVariableTime = 0.05f;
    float WallJumpForceTime = 0.16f;
    float WallJumpHSpeed = 130.0f;
    std::int32_t WallJumpCheckDist = 2;
    float WallSlideStartMax = -20.0f;
    float WallSlideTime = 1.2f;
    float DashSpeed = 240.0f;
    float EndDashSpeed = 160.0f;
    float EndDashUpMult = 0.75f;
    float DashTime = 0.15f;
    float DashCooldown = 0.4f;
    float clingTime = 0.125f;
    float JumpGraceTime = 0.1f;
    float JumpBufferTime = 0.1f;
    float LadderClimbSpeed = 60.0f;
    // ---- inputs, written by the input layer
    std::int32_t HorizontalInput = 0;
    std::int32_t VerticalInput = 0;
    bool Shoot = false;
    bool Roar = false;
    bool Leap = false;
    // ---- combat tuning
    std::int32_t MeleeAttackDamage = 1;
    float MeleeAttackCooldownTime = 1.0f;
    float BowAttackCooldownTime = 1.0f;
    // ---- run-time state that other parts read
    Facings Facing = Facings::None; // the player prefab starts facing Right
    std::int32_t wallSlideDir = 0;
    bool isInLadder = false;
    float RespawnTime = 0.0f;
    Ref<BoxCollider> myNormalCollider;
    Ref<BoxCollider> myDuckingCollider;
    float DuckingFrictionMultiplier = 0.5f;
    std::int32_t moveX = 0;
    std::int32_t moveY = 0;
    Ref<GameObject> SpriteHolder;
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
    void remapRefs(const CloneMap& map) override;
    bool call(std::string_view operation, const EventArg& arg) override;

    // ---- predicates (no side effects)
    bool CanDuck() const;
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
    bool isIn(States s) const { return fsm && fsm->is(s); }
    static const char* stateName(States s);

    // Read-outs for traces and tests.
    float dashCooldownLeft() const { return dashCooldownTimer; }
    float jumpGraceLeft() const { return jumpGraceTimer; }
    float varJumpLeft() const { return varJumpTimer; }
    bool jumpBuffered() const { return jumpIsInsideBuffer; }
    Vec2 dashDirection() const { return DashDir; }
    float currentMaxFall() const { return maxFall; }
    float wallSlideLeft() const { return wallSlideTimer; }
    bool isSticking() const { return sticking; }
    float forcedMoveLeft() const { return forceMoveXTimer; }
    float roarCooldownLeft() const { return roarCooldownTimer; }
    float shootCooldownLeft() const { return shootCooldownTimer; }

    // ---- state handlers, bound by state at creation
    void NormalUpdate();
    void DuckingEnter();
    void DuckingUpdate();
    void DuckingExit();
    void LadderClimbEnter();
    void LadderClimbUpdate();
    void LadderClimbExit();
    Sequence DashEnter();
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
    void bindStates();
    // The Normal state's searches; true when they changed state.
    bool ladderSearch();
    bool ledgeSearch();
    void emitDust(const Ref<GameObject>& particle, int amount, Vec2 position, Vec2 range);

    // ---- private run-time fields, in declaration order
    float respawnTimer = 0.0f;
    Vec2 respawnPosition;
    std::int32_t oldMoveY = 0;
    float varJumpSpeed = 0.0f;
    float varJumpTimer = 0.0f;
    std::int32_t forceMoveX = 0;
    float forceMoveXTimer = 0.0f;
    float maxFall = 0.0f;
    float wallSlideTimer = 0.0f;
    Vec2 DashDir;
    float dashCooldownTimer = 0.0f;
    bool canStick = false;
    bool sticking = false;
    float stickTimer = 0.0f;
    float jumpGraceTimer = 0.0f;
    float jumpBufferTimer = 0.0f;
    bool jumpIsInsideBuffer = false;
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
