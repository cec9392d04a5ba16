/*
 * Turns animation clip events into a state change on the player and a shake of the camera, each
 * skipped when its target is missing.
 */
#include "player/AnimatorEvents.h"

#include "platform/GameObject.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

void AnimatorEvents::PlayerBackToNormalState() {
    Player* player = gameObject().getComponentInParent<Player>();
    // The machine slot is empty until the player's creation step.
    if (!player || !player->fsm) return;
    if (player->isIn(Player::States::Respawn)) return;
    player->fsm->changeState(Player::States::Normal);
}

void AnimatorEvents::Shake() {
    if (PixelCameraController* camera = PixelCameraController::instance(scene()))
        camera->DirectionalShake({1.0f, 0.0f}, 0.1f);
}

} // namespace ledge
