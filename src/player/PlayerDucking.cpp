// Ducking (a lower box, a braking slide, the drop through one-way platforms) and the two attacks,
// which only slow the player while their clip plays; the clip's events do the rest and end them.
#include "kinematics/Calc.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

void Player::DuckingEnter() {
    // A player without both boxes keeps its one box, as the creation step decided.
    if (myDuckingCollider && myNormalCollider) {
        myDuckingCollider->enabled = true;
        myNormalCollider->enabled = false;
        myCollider = myDuckingCollider.get();
    }
    SpriteScale = {1.3f, 0.7f};
}

void Player::DuckingExit() {
    if (myDuckingCollider && myNormalCollider) {
        myNormalCollider->enabled = true;
        myDuckingCollider->enabled = false;
        myCollider = myNormalCollider.get();
    }
    SpriteScale = {0.7f, 1.3f};
}

void Player::DuckingUpdate() {
    if (onGround && moveY < 0 && jumpIsInsideBuffer && CheckColInDir({0.0f, -1.0f}, oneway_layer) &&
        !CheckColInDir({0.0f, -1.0f}, solid_layer)) {
        onGround = false;
        jumpGraceTimer = 0.0f;
        jumpIsInsideBuffer = false;
        jumpBufferTimer = 0.0f;
        const Vec3 p = gameObject().position();
        gameObject().setPosition(Vec3(p.x, p.y - 1.0f, p.z));
        fsm->changeState(States::Normal);
        return;
    }
    if (moveY == -1 && onGround) {
        Speed.x = Calc::Approach(Speed.x, 0.0f, DuckingFrictionMultiplier * RunReduce * scene().deltaTime());
        return;
    }
    fsm->changeState(States::Normal);
}

// Entering an attack restarts its clip even if the animator still shows it, so the clip's closing
// event (PlayerBackToNormalState) always comes and the player cannot stay in the attack. The
// restart waits for the sprite step at the end of the frame, where every other clip starts, so the
// clip's events keep their frames.
void Player::AttackEnter() {
    restartAttackClip = true;
}

void Player::BowAttackEnter() {
    restartAttackClip = true;
}

void Player::AttackUpdate() {
    const float dt = scene().deltaTime();
    const float k = onGround ? 1.0f : AirMult;
    Speed.x = Calc::Approach(Speed.x, 0.0f, k * RunReduce * dt);
    if (!onGround) Speed.y = Calc::Approach(Speed.y, MaxFall, Gravity * dt);
}

void Player::BowAttackUpdate() {
    AttackUpdate();
}

} // namespace ledge
