// The Normal state: run, fall, wall slide, cling, drop through one-way platforms and jump. The
// handler first decides whether another state takes over (duck, dash, attacks, ladder, ledge), then
// sets Speed for the late step, and starts jumps last so they see this frame's speed.
#include <algorithm>
#include <cmath>

#include "kinematics/Calc.h"
#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

namespace {

int signOf(float v) {
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

} // namespace

void Player::NormalUpdate() {
    const float dt = scene().deltaTime();

    if (CanDuck()) {
        fsm->changeState(States::Ducking);
        return;
    }
    if (CanDash()) {
        fsm->changeState(States::Dash);
        return;
    }
    if (CanAttack()) {
        roarCooldownTimer = MeleeAttackCooldownTime;
        fsm->changeState(States::Attack);
        return;
    }
    if (CanShoot()) {
        shootCooldownTimer = BowAttackCooldownTime;
        fsm->changeState(States::BowAttack);
        return;
    }

    // The cling starts when the player pushes away from a wall it touches in the air.
    const bool awayFromWall = (moveX > 0 && CheckColInDir({-1.0f, 0.0f}, solid_layer)) ||
                              (moveX < 0 && CheckColInDir({1.0f, 0.0f}, solid_layer));
    if (awayFromWall && canStick && !onGround) {
        stickTimer = clingTime;
        canStick = false;
        sticking = true;
    }

    const float m = onGround ? 1.0f : AirMult;
    if (!sticking) {
        const float target = MaxRun * static_cast<float>(moveX);
        if (std::fabs(Speed.x) > MaxRun && signOf(Speed.x) == moveX)
            Speed.x = Calc::Approach(Speed.x, target, RunReduce * m * dt);
        else
            Speed.x = Calc::Approach(Speed.x, target, RunAccel * m * dt);
    }

    maxFall = Calc::Approach(maxFall, MaxFall, 300.0f * dt);

    if (ladderSearch()) return;

    if (!onGround) {
        if (ledgeSearch()) return;
        float limit = maxFall;
        const int facing = sign(Facing);
        if (moveX == facing && moveY != -1) {
            if (Speed.y <= 0.0f && wallSlideTimer > 0.0f &&
                CheckColInDir({static_cast<float>(facing), 0.0f}, solid_layer))
                wallSlideDir = facing;
            if (wallSlideDir != 0) {
                float f = WallSlideTime > 0.0f ? wallSlideTimer / WallSlideTime : 0.0f;
                f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
                limit = MaxFall + (WallSlideStartMax - MaxFall) * f;
            }
        }
        Speed.y = Calc::Approach(Speed.y, limit, Gravity * dt);
    }

    if (wallSlideDir != 0) {
        // Drawn whether or not it is used, so the random stream does not depend on the manager.
        const float roll = scene().random().value();
        if (roll < 0.35f) {
            const Vec3 p = gameObject().position();
            emitDust(DashDustParticle, 1, {p.x + 2.5f * static_cast<float>(wallSlideDir), p.y + 4.0f},
                     {1.0f, 1.0f});
        }
    } else if (moveX != 0) {
        Facing = moveX > 0 ? Facings::Right : Facings::Left;
    }

    if (varJumpTimer > 0.0f) {
        if (scene().input().held("Jump") || Leap)
            Speed.y = std::max(Speed.y, varJumpSpeed);
        else
            varJumpTimer = 0.0f;
    }

    if (onGround && moveY < 0 && jumpIsInsideBuffer && CheckColInDir({0.0f, -1.0f}, oneway_layer) &&
        !CheckColInDir({0.0f, -1.0f}, solid_layer)) {
        onGround = false;
        jumpGraceTimer = 0.0f;
        jumpIsInsideBuffer = false;
        jumpBufferTimer = 0.0f;
        const Vec3 p = gameObject().position();
        gameObject().setPosition(Vec3(p.x, p.y - 1.0f, p.z));
    }

    if (jumpIsInsideBuffer) {
        if (onGround || jumpGraceTimer > 0.0f)
            Jump();
        else if (WallJumpCheck(-1))
            WallJump(1);
        else if (WallJumpCheck(1))
            WallJump(-1);
    }
}

void Player::emitDust(const Ref<GameObject>& particle, int amount, Vec2 position, Vec2 range) {
    if (GameManager* gm = GameManager::instance(scene())) gm->Emit(particle.get(), amount, position, range);
}

} // namespace ledge
