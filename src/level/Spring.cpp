/*
 * Turns the start of a contact with the player into a bounce and an animation.
 */
#include "level/Spring.h"

#include "platform/GameObject.h"
#include "player/Player.h"

namespace ledge {

void Spring::triggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    if (Player* player = other.gameObject().getComponent<Player>()) OnPlayerTrigger(*player);
}

void Spring::OnPlayerTrigger(Player& player) {
    // A y speed of 0 is refused too, so only a player moving down is thrown.
    if (!playerCanUse || !(player.Speed.y < 0.0f)) return;
    player.SpringBounce();
    if (Animator* a = animator.get())
        a->play("Spring-Bounce");
    else
        logOnce(0, "This spring has no animator attached to it");
}

} // namespace ledge
