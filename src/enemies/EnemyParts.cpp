/*
 * Stateless helpers that an enemy component calls with itself as the first argument: touchPlayer
 * from its trigger callbacks, updateScale and then playAnimation from its sprite update. The
 * squash that fades between frames lives in the caller's spriteScale.
 */
#include "enemies/EnemyParts.h"

#include "combat/Health.h"
#include "kinematics/Calc.h"
#include "player/Player.h"

namespace ledge::enemy {

Health* ownHealth(Component& enemy) {
    Health* h = enemy.gameObject().getComponent<Health>();
    if (!h) enemy.logOnce(kNoHealth, "This enemy has no Health component");
    return h;
}

void touchPlayer(Component& enemy, Collider& other, std::int32_t damage) {
    GameObject& touching = other.gameObject();
    if (touching.tag != "Player") return;
    const Health* own = ownHealth(enemy);
    // An enemy without Health counts as dead here: it deals no damage.
    if (!own || own->dead) return;
    const Player* player = touching.getComponent<Player>();
    // A player gliding back to its checkpoint is out of play.
    if (!player || player->isIn(Player::States::Respawn)) return;
    Health* target = touching.getComponent<Health>();
    if (!target) {
        enemy.logOnce(kNoPlayerHealth, "The player touching this enemy has no Health component");
        return;
    }
    target->TakeDamage(damage);
}

void updateScale(Component& enemy, Vec2& spriteScale, GameObject* spriteHolder, Facings facing) {
    // A fixed step per frame, whatever the frame time.
    spriteScale.x = Calc::Approach(spriteScale.x, 1.0f, 0.04f);
    // A corner squash of (1.2, 0.8) is 0.2 off on both axes, so it fades in about five frames.
    spriteScale.y = Calc::Approach(spriteScale.y, 1.0f, 0.04f);
    // A missing holder skips only the squash; the mirroring below still runs.
    if (!spriteHolder) {
        enemy.logOnce(kNoSpriteHolder, "This enemy has no SpriteHolder");
    } else {
        const Vec3 wanted{spriteScale.x, spriteScale.y, 1.0f};
        if (spriteHolder->localScale() != wanted) spriteHolder->setLocalScale(wanted);
    }
    GameObject& self = enemy.gameObject();
    const Vec3 s = self.localScale();
    // x is rebuilt from facing, not negated, so repeated calls cannot flip it back and forth.
    const Vec3 mirrored{-static_cast<float>(sign(facing)), s.y, s.z};
    if (s != mirrored) self.setLocalScale(mirrored);
}

void playAnimation(Component& enemy, Animator* animator, std::string_view wanted) {
    if (!animator) {
        enemy.logOnce(kNoAnimator, "This enemy has no animator");
        return;
    }
    // Callers ask every frame; play is issued only on a change of state.
    if (!animator->isInState(wanted)) animator->play(wanted);
}

} // namespace ledge::enemy
