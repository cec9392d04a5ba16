/*
 * Each request stops the sequence held in flashRoutine and starts one that raises the flash, waits
 * and clears it.
 */
#include "presentation/SpriteFlasher.h"

#include "platform/Scene.h"

namespace ledge {

void SpriteFlasher::FlashMe() {
    if (!spriteRenderer) {
        logOnce(0, "There is no sprite attached to the sprite flasher");
        return;
    }
    // Left running, the older sequence would end the new flash early.
    scene().stopSequence(flashRoutine);
    flashRoutine = scene().startSequence(*this, FlashRoutine());
}

Sequence SpriteFlasher::FlashRoutine() {
    if (SpriteRenderer* sprite = spriteRenderer.get()) sprite->flashAmount = 0.5f;
    co_await WaitSeconds{timeToFlashFor};
    if (SpriteRenderer* sprite = spriteRenderer.get()) sprite->flashAmount = 0.0f;
}

} // namespace ledge
