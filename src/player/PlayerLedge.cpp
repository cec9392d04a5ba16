// Ledges: a player falling past the top corner of a wall while pushing toward it hangs on the corner;
// from the hang it lets go or, with a jump, pulls itself up in a timed move that places it on top of
// the ledge when it ends. The pull-up moves by the fixed extraPosOnClimb without a probe, so the
// player's box must be one that this offset lands exactly on top of the ledge.
#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

bool Player::CanGrabLedge(std::int32_t targetY, std::int32_t direction) {
    const float w = GameManager::tileSizeOr16(scene()).x;
    const float bx = gameObject().position().x + static_cast<float>(direction) * (w * 0.5f);
    const float y = static_cast<float>(targetY);
    if (CollisionAtPlace({bx, y + 1.0f}, solid_layer)) return false; // the wall goes on above
    return CollisionAtPlace({bx, y}, solid_layer);
}

void Player::GrabLedge(std::int32_t targetY, std::int32_t direction) {
    ColliderBox box;
    if (!colliderBox(box)) return;
    const Vec3 before = gameObject().position();
    const Vec2 speedBefore = Speed;
    const Facings facingBefore = Facing;

    Facing = direction > 0 ? Facings::Right : Facings::Left;
    gameObject().setPosition(Vec2{before.x, static_cast<float>(targetY) - (box.extents.y + 1.0f)});
    Speed.y = 0.0f;
    // The search saw a wall within two units, so a few steps always reach it in tile-built levels;
    // the bound keeps odd geometry from walking the player away. No wall met: no grab at all.
    const int maxSteps = static_cast<int>(box.extents.x) + 2;
    int steps = 0;
    while (!CheckColAtPlace({static_cast<float>(direction), 0.0f}, solid_layer)) {
        if (steps == maxSteps) {
            gameObject().setPosition(before);
            Speed = speedBefore;
            Facing = facingBefore;
            return;
        }
        moveBy(static_cast<float>(direction), 0.0f);
        ++steps;
    }
    SpriteScale = {1.3f, 0.7f};
    fsm->changeState(States::LedgeGrab);
}

bool Player::ledgeSearch() {
    if (onGround || Speed.y > 0.0f || moveX == 0 || moveY == -1) return false;
    if (!CheckColAtPlace({2.0f * static_cast<float>(moveX), 0.0f}, solid_layer)) return false;
    ColliderBox box;
    if (!colliderBox(box)) return false;
    const int cy = static_cast<int>(box.center.y);
    const float limit = box.extents.y + 2.0f;
    for (int k = 0; static_cast<float>(k) < limit; ++k) {
        if (!CanGrabLedge(cy + k, moveX)) continue;
        GrabLedge(cy + k, moveX);
        // A grab that met no wall changed nothing; the next height may still serve.
        if (isIn(States::LedgeGrab)) return true;
    }
    return false;
}

void Player::LedgeGrabEnter() {
    Speed = {0.0f, 0.0f};
    if (wallSlideDir != 0) wallSlideDir = 0;
}

void Player::LedgeGrabUpdate() {
    if (moveY < 0 || sign(Facing) != moveX) {
        jumpGraceTimer = JumpGraceTime;
        fsm->changeState(States::Normal);
    } else if (jumpIsInsideBuffer) {
        fsm->changeState(States::LedgeClimb);
    }
}

void Player::LedgeClimbEnter() {
    if (Collider* c = myCollider.get()) c->enabled = false;
    ledgeClimbTimer = 0.0f;
    Speed = {0.0f, 0.0f};
    if (wallSlideDir != 0) wallSlideDir = 0;
}

void Player::LedgeClimbUpdate() {
    ledgeClimbTimer += scene().deltaTime();
    if (ledgeClimbTimer >= ledgeClimbTime) {
        ledgeClimbTimer = 0.0f;
        fsm->changeState(States::Normal);
    }
}

void Player::LedgeClimbExit() {
    moveBy(extraPosOnClimb.x * static_cast<float>(sign(Facing)), extraPosOnClimb.y);
    if (Collider* c = myCollider.get()) c->enabled = true;
    onGround = true;
    wasOnGround = true;
    if (Animator* a = animator.get(); a && !a->isInState("Idle")) a->play("Idle");
}

} // namespace ledge
