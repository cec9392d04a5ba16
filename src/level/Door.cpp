#include "level/Door.h"

#include "level/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

void Door::triggerEnter(Collider& other) {
    onTouch(other);
}
void Door::triggerStay(Collider& other) {
    onTouch(other);
}

void Door::onTouch(Collider& other) {
    if (other.gameObject().tag != "Player" || !Pickable) return;
    Player* player = other.gameObject().getComponent<Player>();
    // A dead player gliding back must not end the level.
    if (!player || player->isIn(Player::States::Respawn)) return;
    OnPlayerTrigger(*player);
}

void Door::OnPlayerTrigger(Player&) {
    GameManager* gm = GameManager::instance(scene());
    if (!gm) {
        // The door stays usable, so it works once a manager exists.
        logOnce(0, "There is no instance of the GameManager so the door won't work");
        return;
    }
    Pickable = false;
    gm->NextLevel();
}

} // namespace ledge
