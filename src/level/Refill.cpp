/*
 * Hands a dash back to the player that touches it, then hides until a countdown in frameStep ends.
 * Both trigger callbacks pass through onTouch to OnPlayerTrigger, which spends the refill, and
 * Respawn undoes that. Pickable decides whether a touch counts and keeps Respawn from acting
 * twice.
 */
#include "level/Refill.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"

namespace ledge {

void Refill::create() {
    if (Sprite.wasSet()) return;
    if (SpriteRenderer* s = gameObject().getComponent<SpriteRenderer>())
        Sprite = s;
    else
        log("This refill has no spriterenderer attached to it");
}

void Refill::frameStep(float dt) {
    if (RespawnTimer > 0.0f) {
        RespawnTimer -= dt;
        if (RespawnTimer <= 0.0f) Respawn();
    }
}

void Refill::triggerEnter(Collider& other) {
    onTouch(other);
}
// Lasting contact counts too: a player already inside can take the refill once its dash is cooling
// or the refill is back.
void Refill::triggerStay(Collider& other) {
    onTouch(other);
}

void Refill::onTouch(Collider& other) {
    if (!Pickable || other.gameObject().tag != "Player") return;
    Player* player = other.gameObject().getComponent<Player>();
    // A dead player gliding back takes nothing.
    if (!player || player->isIn(Player::States::Respawn)) return;
    OnPlayerTrigger(*player);
}

void Refill::Respawn() {
    // After an early Respawn the timer still runs down, and its expiry ends here unless the refill
    // was used again.
    if (Pickable) return;
    Pickable = true;
    if (SpriteRenderer* s = Sprite.get()) s->visible = true;
}

void Refill::OnPlayerTrigger(Player& player) {
    if (!player.UseRefillDash()) return; // the dash is ready: nothing to give back
    Pickable = false;
    if (SpriteRenderer* s = Sprite.get()) s->visible = false;
    RespawnTimer = kRespawnTime;
    if (auto* cam = PixelCameraController::instance(scene())) cam->Shake(0.1f);
}

} // namespace ledge
