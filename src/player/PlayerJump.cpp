// The three launches: the ground jump (also within the grace time after leaving the ground), the
// wall jump away from a nearby wall, and the spring bounce. None of them changes state.
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

void Player::Jump() {
    wallSlideTimer = WallSlideTime;
    jumpGraceTimer = 0.0f;
    jumpBufferTimer = 0.0f;
    varJumpTimer = VariableJumpTime;
    Speed.x += JumpHBoost * static_cast<float>(moveX);
    Speed.y = JumpSpeed;
    varJumpSpeed = JumpSpeed;
    SpriteScale = {0.6f, 1.4f};
    const Vec3 p = gameObject().position();
    emitDust(DustParticle, 5, {p.x, p.y - 5.0f}, {3.0f, 3.0f});
}

bool Player::WallJumpCheck(std::int32_t dir) {
    ColliderBox box;
    if (!colliderBox(box)) return false;
    // Deeper than the side strip and inset a whole unit at top and bottom.
    const float reach = 0.5f + static_cast<float>(WallJumpCheckDist);
    Vec2 a, b;
    if (dir > 0) {
        a = {box.right(), box.top() - 1.0f};
        b = {box.right() + reach, box.bottom() + 1.0f};
    } else {
        a = {box.left() - reach, box.top() - 1.0f};
        b = {box.left(), box.bottom() + 1.0f};
    }
    return scene().collision().overlapArea(a, b, solid_layer) != nullptr;
}

void Player::WallJump(std::int32_t dir) {
    wallSlideTimer = WallSlideTime;
    jumpGraceTimer = 0.0f;
    jumpBufferTimer = 0.0f;
    varJumpTimer = VariableJumpTime;
    if (moveX != 0) {
        forceMoveX = dir;
        forceMoveXTimer = WallJumpForceTime;
    }
    Speed.x = static_cast<float>(dir) * WallJumpHSpeed;
    Speed.y = JumpSpeed;
    varJumpSpeed = JumpSpeed;
    SpriteScale = {0.6f, 1.4f};
    const Vec3 p = gameObject().position();
    const float dustX = dir > 0 ? p.x - 2.0f : p.x + 2.0f; // on the wall's side
    emitDust(DustParticle, 5, {dustX, p.y - 5.0f}, {3.0f, 3.0f});
}

void Player::SpringBounce() {
    varJumpTimer = SpringJumpVariableTime;
    wallSlideTimer = WallSlideTime;
    jumpGraceTimer = 0.0f;
    Speed.x = 0.0f;
    Speed.y = SpringJumpSpeed;
    varJumpSpeed = SpringJumpSpeed;
    if (PixelCameraController* camera = PixelCameraController::instance(scene()))
        camera->DirectionalShake({0.0f, 1.0f}, 0.1f);
    SpriteScale = {0.6f, 1.4f};
}

} // namespace ledge
