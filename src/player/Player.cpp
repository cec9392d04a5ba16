// The player's frame driver: creation, activation, the frame step with its timers in a fixed order,
// the late step (landing squash, movement, sprite, crush test) and Die.
#include "player/Player.h"

#include <algorithm>

#include "combat/HitBoxManager.h"
#include "level/GameManager.h"
#include "platform/Scene.h"

namespace ledge {

void Player::create() {
    runActorCreation();
    // bindStates() and activate() both go through the slot, so the machine has to be made first.
    fsm.create(*this);
    bindStates();
    // With only a ducking box, creation logs and stops. With only a standing box, or neither,
    // myCollider keeps the value it already had.
    if (!myNormalCollider.get() && myDuckingCollider.get()) {
        log("The player has no Collider attached to it for the normal state");
        return;
    }
    if (myDuckingCollider.get() && myNormalCollider.get()) myCollider = myNormalCollider.get();
}

void Player::bindStates() {
    // The order is enter, timed enter, frame, exit. Dash alone has a timed entry, which the
    // machine starts as a sequence and stops when the state changes.
    fsm->bind(States::Normal, {nullptr, nullptr, &Player::NormalUpdate, nullptr});
    fsm->bind(States::Ducking,
              {&Player::DuckingEnter, nullptr, &Player::DuckingUpdate, &Player::DuckingExit});
    fsm->bind(States::LadderClimb,
              {&Player::LadderClimbEnter, nullptr, &Player::LadderClimbUpdate, &Player::LadderClimbExit});
    fsm->bind(States::Dash, {nullptr, &Player::DashEnter, &Player::DashUpdate, nullptr});
    fsm->bind(States::Respawn,
              {&Player::RespawnEnter, nullptr, &Player::RespawnUpdate, &Player::RespawnExit});
    fsm->bind(States::LedgeGrab, {&Player::LedgeGrabEnter, nullptr, &Player::LedgeGrabUpdate, nullptr});
    fsm->bind(States::LedgeClimb,
              {&Player::LedgeClimbEnter, nullptr, &Player::LedgeClimbUpdate, &Player::LedgeClimbExit});
    fsm->bind(States::Attack, {&Player::AttackEnter, nullptr, &Player::AttackUpdate, nullptr});
    fsm->bind(States::BowAttack, {&Player::BowAttackEnter, nullptr, &Player::BowAttackUpdate, nullptr});
}

void Player::activate() {
    activationPosition_ = gameObject().position().xy();
    // From an empty machine this runs LadderClimbEnter inside the call, so bindings must already
    // be in place.
    fsm->changeState(States::LadderClimb);
}

Player::States Player::state() const {
    // Before the first state change this reports Normal although isIn(States::Normal) is still
    // false.
    return fsm && fsm->state() ? *fsm->state() : States::Normal;
}

const EnumInfo& Player::stateNames() {
    static const EnumInfo names{"Player.States",
                                {{"Normal", 0}, {"Ducking", 1}, {"LadderClimb", 2}, {"Dash", 3}, {"Respawn", 4},
                                 {"LedgeGrab", 5}, {"LedgeClimb", 6}, {"Attack", 7}, {"BowAttack", 8}}};
    return names;
}

const char* Player::stateName(States s) {
    const char* name = stateNames().nameOf(static_cast<std::int32_t>(s));
    return name ? name : "?";
}

bool Player::CanDuck() const {
    return onGround && moveX == 0 && moveY < 0 && !jumpIsInsideBuffer;
}

bool Player::CanDash() const {
    return scene().input().pressed("Dash") && dashCooldownTimer <= 0.0f;
}

bool Player::CanAttack() const {
    return Roar && roarCooldownTimer <= 0.0f;
}

bool Player::CanShoot() const {
    return Shoot && shootCooldownTimer <= 0.0f;
}

void Player::frameStep(float dt) {
    Actor::frameStep(dt);
    // During a respawn the timers, ground flags and moves below keep their last values; only the
    // base step runs.
    if (isIn(States::Respawn)) return;
    wasOnGround = onGround;
    onGround = OnGround();
    if (varJumpTimer > 0.0f) varJumpTimer -= dt;
    // The direction lasts one frame: it is cleared here once dt has been spent, so the slide time
    // drains only if the direction is set again before the next step.
    if (wallSlideDir != 0) {
        wallSlideTimer = std::max(wallSlideTimer - dt, 0.0f);
        wallSlideDir = 0;
    }
    if (dashCooldownTimer > 0.0f) dashCooldownTimer -= dt;
    // Grounded frames refill both timers, so the first airborne frame counts down from the full
    // grace time.
    if (onGround) {
        wallSlideTimer = WallSlideTime;
        jumpGraceTimer = JumpGraceTime;
    } else if (jumpGraceTimer > 0.0f) {
        jumpGraceTimer -= dt;
    }
    // Sticking is rearmed on the ground or when neither side check finds something solid; beside a
    // wall in the air canStick stays as it was.
    if (onGround ||
        (!CheckColInDir({1.0f, 0.0f}, solid_layer) && !CheckColInDir({-1.0f, 0.0f}, solid_layer))) {
        canStick = true;
        sticking = false;
    }
    if (stickTimer > 0.0f && sticking) {
        stickTimer -= dt;
        if (stickTimer <= 0.0f) sticking = false;
    }
    const bool jumpPressed = scene().input().pressed("Jump");
    // The refill follows the subtraction, so a press keeps its full time in its own frame. With
    // 0.1 s and a step of 0.04 s the timer reads 0.1, 0.06, 0.02, -0.02: the press counts for
    // three frames.
    if (jumpIsInsideBuffer) jumpBufferTimer -= dt;
    if (jumpPressed) jumpBufferTimer = JumpBufferTime;
    jumpIsInsideBuffer = JumpBufferTime <= 0.0f ? jumpPressed : jumpBufferTimer > 0.0f;
    // The test comes before the subtraction: the forced input still applies in its last frame.
    if (forceMoveXTimer > 0.0f) {
        forceMoveXTimer -= dt;
        moveX = forceMoveX;
    } else {
        moveX = HorizontalInput;
    }
    oldMoveY = moveY;
    moveY = VerticalInput;
    if (roarCooldownTimer > 0.0f) roarCooldownTimer -= dt;
    if (shootCooldownTimer > 0.0f) shootCooldownTimer -= dt;
}

void Player::lateStep(float dt) {
    if (isIn(States::Respawn)) return;
    // Squash only in the frame contact begins, and not when already moving up. The test precedes
    // the moves, which may zero Speed.
    if (onGround && !wasOnGround && Speed.y <= 0.0f) SpriteScale = {1.35f, 0.65f};
    // A move that returns true zeroes only its own speed component, so a blocked horizontal move
    // leaves the fall untouched.
    if (MoveH(Speed.x * dt)) Speed.x = 0.0f;
    if (MoveV(Speed.y * dt)) Speed.y = 0.0f;
    UpdateSprite();
    // Tested after both moves, so it judges the position the player ends the frame in.
    if (CollisionSelf(solid_layer)) Die();
}

void Player::Die() {
    Speed = {0.0f, 0.0f};
    // A swing cut off by death must not stay live through the respawn.
    if (auto* hitBox = gameObject().getComponentInChildren<HitBoxManager>()) hitBox->ClearHitBox();
    // The change stops a running dash sequence and runs the old state's exit handler before
    // RespawnEnter, all ahead of the call to PlayerDead().
    fsm->changeState(States::Respawn);
    if (GameManager* gm = GameManager::instance(scene())) gm->PlayerDead();
}

} // namespace ledge
