// The dash: a timed sequence that owns the whole move. It sets a fixed speed along one of eight
// directions, holds it for DashTime and one more frame, then leaves a reduced carry-over speed and
// returns to Normal. Leaving the state early (a death) stops the sequence with its remaining steps.
#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

Sequence Player::DashEnter() {
    dashCooldownTimer = DashCooldown;
    Speed = {0.0f, 0.0f};
    DashDir = {0.0f, 0.0f};

    Vec2 dir{static_cast<float>(moveX), static_cast<float>(moveY)};
    if (dir.x == 0.0f && dir.y == 0.0f)
        dir = {static_cast<float>(sign(Facing)), 0.0f};
    else if (dir.x == 0.0f && dir.y > 0.0f && onGround)
        dir = {static_cast<float>(sign(Facing)), dir.y};
    // A player without a facing and without input gets (0, 0) here, never NaN: it dashes in place.
    dir = dir.normalized();
    const Vec2 velocity = dir * DashSpeed;
    Speed = velocity;
    DashDir = dir;

    if (DashDir.x != 0.0f) Facing = DashDir.x > 0.0f ? Facings::Right : Facings::Left;
    if (DashDir.y < 0.0f && onGround) {
        // A down-dash from the ground runs along it instead, at twice the horizontal part.
        DashDir.y = 0.0f;
        DashDir.x = DashDir.x < 0.0f ? -1.0f : 1.0f;
        Speed.y = 0.0f;
        Speed.x *= 2.0f;
    }

    if (DashDir.x != 0.0f && DashDir.y == 0.0f)
        SpriteScale = {1.2f, 0.8f};
    else if (DashDir.x == 0.0f && DashDir.y != 0.0f)
        SpriteScale = {0.8f, 1.2f};

    if (PixelCameraController* camera = PixelCameraController::instance(scene()))
        camera->DirectionalShake(DashDir, 0.15f);

    co_await WaitSeconds{DashTime};
    co_await WaitFrame{};

    // A downward dash keeps whatever speed it has.
    if (DashDir.y >= 0.0f) Speed = DashDir * EndDashSpeed;
    if (Speed.y > 0.0f) Speed.y *= EndDashUpMult;
    fsm->changeState(States::Normal);
}

void Player::DashUpdate() {
    if (scene().random().value() < 0.85f) {
        if (GameManager* gm = GameManager::instance(scene())) {
            const int amount = scene().random().range(1, 3);
            const Vec3 p = gameObject().position();
            gm->Emit(DashDustParticle.get(), amount, {p.x, p.y - 5.0f}, {3.0f, 3.0f});
        }
    }
}

bool Player::UseRefillDash() {
    if (dashCooldownTimer > 0.0f) {
        dashCooldownTimer = 0.0f;
        return true;
    }
    return false;
}

} // namespace ledge
