#include "level/HealthPotion.h"

#include "combat/Health.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

void HealthPotion::triggerEnter(Collider& other) {
    onTouch(other);
}
void HealthPotion::triggerStay(Collider& other) {
    onTouch(other);
}

void HealthPotion::onTouch(Collider& other) {
    if (!Pickable || other.gameObject().tag != "Player") return;
    Player* player = other.gameObject().getComponent<Player>();
    // A dead player gliding back takes nothing.
    if (!player || player->isIn(Player::States::Respawn)) return;
    OnPlayerTrigger(*player);
}

void HealthPotion::OnPlayerTrigger(Player& player) {
    Health* health = player.gameObject().getComponent<Health>();
    if (!health || !health->TakeHeal(healAmount)) return;
    Pickable = false;
    // TakeHeal shakes by itself as well: two requests in one frame, as intended.
    if (auto* cam = PixelCameraController::instance(scene())) cam->Shake(0.1f);
    gameObject().destroy();
}

} // namespace ledge
