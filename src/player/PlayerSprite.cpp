// The player's picture, brought up to date after it moved: squash and stretch eases back to (1, 1)
// by 0.04 per frame (held during a dash), the whole player is mirrored to face its Facing, and the
// animation state that fits its state and motion is played unless it already shows (an attack
// just entered plays its clip from the start in any case).
#include "kinematics/Calc.h"
#include "platform/GameObject.h"
#include "player/Player.h"

namespace ledge {

namespace {

const char* animationFor(const Player& p) {
    using S = Player::States;
    if (p.isIn(S::LedgeClimb)) return "LedgeClimb";
    if (p.isIn(S::LedgeGrab)) return "LedgeHang";
    if (p.isIn(S::LadderClimb)) return "LadderClimb";
    if (p.isIn(S::BowAttack)) return "Shoot";
    if (p.isIn(S::Attack)) return "Attack";
    if (p.isIn(S::Dash)) return "Dash";
    if (!p.onGround && p.wallSlideDir != 0) return "WallSlide";
    if (!p.onGround && p.Speed.y > 0.0f) return "Jump";
    if (!p.onGround) return "Fall";
    if (p.isIn(S::Ducking)) return "Ducking";
    if (p.moveX != 0 && p.pushing) return "Push";
    if (p.moveX != 0) return "Run";
    return "Idle";
}

} // namespace

void Player::UpdateSprite() {
    // The step is per frame, not per second, as the moves' squashes are tuned.
    if (!isIn(States::Dash)) {
        SpriteScale.x = Calc::Approach(SpriteScale.x, 1.0f, 0.04f);
        SpriteScale.y = Calc::Approach(SpriteScale.y, 1.0f, 0.04f);
    }
    if (GameObject* holder = SpriteHolder.get()) {
        const Vec3 wanted(SpriteScale.x, SpriteScale.y, 1.0f);
        if (holder->localScale() != wanted) holder->setLocalScale(wanted);
    } else {
        logOnce(0, "The player has no SpriteHolder");
    }
    const Vec3 own = gameObject().localScale();
    const Vec3 facing(static_cast<float>(sign(Facing)), own.y, own.z);
    if (own != facing) gameObject().setLocalScale(facing);

    // Still in the attack entered this frame (not killed since): its clip plays from the start.
    const bool restart = restartAttackClip && (isIn(States::Attack) || isIn(States::BowAttack));
    restartAttackClip = false;
    Animator* a = animator.get();
    if (!a) {
        logOnce(1, "The player has no animator");
        return;
    }
    if (isIn(States::LadderClimb)) a->setFloat("LadderSpeed", static_cast<float>(moveY));
    const char* wanted = animationFor(*this);
    if (!a->isInState(wanted) || restart) a->play(wanted);
}

} // namespace ledge
