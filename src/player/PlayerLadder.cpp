// Ladders: the player snaps onto the centre line of a one-tile-wide ladder when its vertical input
// starts next to one, climbs at a fixed speed without gravity, hops off the top with a jump and steps
// off at the bottom. Columns are tested with 2 x 2 point probes half a tile above, at or below the
// player's height.
#include "kinematics/Calc.h"
#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

bool Player::CanClimbLadder(std::int32_t targetX, std::int32_t direction) {
    const Vec2 tile = GameManager::tileSizeOr16(scene());
    const float x = static_cast<float>(targetX);
    const float y = gameObject().position().y + static_cast<float>(direction) * (tile.y * 0.5f);
    if (!CollisionAtPlace({x, y}, ladder_layer)) return false;
    // Both neighbours must be free of ladder: only the centre line of a single column qualifies.
    const float c = tile.x * 0.5f + 2.0f;
    if (CollisionAtPlace({x - c, y}, ladder_layer)) return false;
    if (CollisionAtPlace({x + c, y}, ladder_layer)) return false;
    return !CollisionAtPlace({x, y}, solid_layer);
}

void Player::ClimbLadder(std::int32_t targetX, std::int32_t) {
    Speed.y = 0.0f;
    gameObject().setPosition(Vec2{static_cast<float>(targetX), gameObject().position().y});
    SpriteScale = {0.8f, 1.2f};
    fsm->changeState(States::LadderClimb);
}

bool Player::ladderSearch() {
    if (moveY == 0 || moveY == oldMoveY) return false;
    if (!CheckColAtPlace({0.0f, 2.0f * static_cast<float>(moveY)}, ladder_layer)) return false;
    ColliderBox box;
    if (!colliderBox(box)) return false;
    const int cx = static_cast<int>(box.center.x);
    const int ex = static_cast<int>(box.extents.x);
    for (int i = -ex - 2; i <= ex + 2; ++i) {
        if (CanClimbLadder(cx + i, moveY)) {
            ClimbLadder(cx + i, moveY);
            return true;
        }
    }
    return false;
}

void Player::LadderClimbEnter() {
    // A jump pressed before the ladder was taken must not throw the player off it.
    jumpIsInsideBuffer = false;
    jumpGraceTimer = 0.0f;
    jumpBufferTimer = 0.0f;
}

void Player::LadderClimbUpdate() {
    const int x = static_cast<int>(gameObject().position().x);
    if (moveY < 0 && jumpIsInsideBuffer) {
        fsm->changeState(States::Normal);
        return;
    }
    if (jumpIsInsideBuffer) {
        Jump();
        fsm->changeState(States::Normal);
        return;
    }
    if (onGround && moveY < 0) {
        fsm->changeState(States::Normal);
        return;
    }
    Speed.y =
        Calc::Approach(Speed.y, LadderClimbSpeed * static_cast<float>(moveY), 10000.0f * scene().deltaTime());
    if (moveY < 0 && !CanClimbLadder(x, -1)) {
        fsm->changeState(States::Normal);
        return;
    }
    if (!CanClimbLadder(x, 0)) {
        fsm->changeState(States::Normal);
        return;
    }
    if (moveY <= 0) return;
    if (CanClimbLadder(x, 1)) return;
    // Climbing past the top: hop off.
    Jump();
    fsm->changeState(States::Normal);
}

void Player::LadderClimbExit() {
    SpriteScale = {1.2f, 0.8f};
}

} // namespace ledge
