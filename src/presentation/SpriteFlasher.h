#pragma once
// Makes a sprite flash: its flashAmount is 0.5 for timeToFlashFor seconds, then 0.
// A new request restarts a running flash.
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Sprite.h"

namespace ledge {

class SpriteFlasher : public Component {
public:
    LEDGE_COMPONENT(SpriteFlasher)

    Ref<SpriteRenderer> spriteRenderer; // the sprite that flashes (level data; not looked up)

    // Length of one flash in seconds, the same for every flasher.
    static constexpr float timeToFlashFor = 0.2f;

    void describe(Describer& d) override {
        d.about("makes a sprite flash white");
        d.field("spriteRenderer", spriteRenderer, "the sprite that flashes", Opt().isRequired());
        d.operation("FlashMe", *this, &SpriteFlasher::FlashMe, "one flash");
    }

    // Starts a flash, restarting one that is running.
    void FlashMe();
    // The flash sequence; FlashMe starts it.
    Sequence FlashRoutine();

private:
    SequenceId flashRoutine = 0;
};

} // namespace ledge
