#include "level/Checkpoint.h"

#include <vector>

#include "level/GameManager.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

void Checkpoint::create() {
    if (!SpawnPoint) {
        SpawnPoint = &gameObject();
        log("This Check point has no spawnpoint transform attached to it and it will be set to it's own "
            "transform");
    }
    if (!myAnimator.wasSet()) {
        if (Animator* a = gameObject().getComponentInChildren<Animator>())
            myAnimator = a;
        else
            log("There is no animator assigned to this checkpoint");
    }
}

void Checkpoint::triggerEnter(Collider& other) {
    onTouch(other);
}
void Checkpoint::triggerStay(Collider& other) {
    onTouch(other);
}

void Checkpoint::onTouch(Collider& other) {
    if (other.gameObject().tag != "Player" || !Pickable) return;
    Player* player = other.gameObject().getComponent<Player>();
    // A dead player gliding back passes through without activating anything.
    if (!player || player->isIn(Player::States::Respawn)) return;
    OnPlayerTrigger(*player);
}

void Checkpoint::OnPlayerTrigger(Player&) {
    if (!GameManager::instance(scene())) {
        // Checked on every frame of contact: once is enough for the log.
        logOnce(0, "There is no instance of the GameManager so the checkpoint won't work");
        return;
    }
    Pickable = false;
    SetAsActive();
}

void Checkpoint::SetAsActive() {
    // Without an animator only the look is skipped; the checkpoint still becomes the respawn point.
    if (Animator* a = myAnimator.get(); a && !a->isInState("Enabled")) a->play("Enabled");
    if (GameManager* gm = GameManager::instance(scene())) gm->LevelSpawnPoint = SpawnPoint;
    if (auto* cam = PixelCameraController::instance(scene())) cam->DirectionalShake({1.0f, 0.0f}, 0.1f);
    std::vector<Checkpoint*> all; // once per activation, not per frame
    scene().findAll(all);
    for (Checkpoint* other : all)
        if (other != this) other->SetActivableCheckpoint();
}

void Checkpoint::SetActivableCheckpoint() {
    if (Animator* a = myAnimator.get(); a && !a->isInState("Disabled")) a->play("Disabled");
}

} // namespace ledge
