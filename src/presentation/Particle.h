#pragma once
// A single effect sprite (dust, sparks), copied from a template: it moves in whole-unit steps by a
// per-frame speed, fades from startingColor to finalColor over its life and then destroys itself.
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Ref.h"
#include "platform/Sprite.h"
#include "platform/Vec2.h"

namespace ledge {

class Particle : public Component {
public:
    LEDGE_COMPONENT(Particle)

    Vec2 Speed;                     // units per frame, not scaled by the frame time
    bool randomRangeXSpeed = false; // activation draws Speed.x from [-Speed.x, Speed.x]
    bool randomRangeYSpeed = false; // the same for Speed.y (drawn after x)
    Vec2 movementCounter;           // movement not yet applied (the sub-unit remainder)
    float Life = 0.0f;              // seconds left; 0 or less at creation: never expires
    Color startingColor;            // colour at the start of the life
    Color finalColor;               // colour at the end of the life
    Ref<SpriteRenderer> spriteRenderer; // the sprite on the same object when empty at creation

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void describe(Describer& d) override {
        d.about("an effect sprite copied from a template");
        d.field("Speed", Speed, "units per frame (not per second)");
        d.field("randomRangeXSpeed", randomRangeXSpeed, "draw Speed.x from [-x, x] on activation");
        d.field("randomRangeYSpeed", randomRangeYSpeed, "draw Speed.y from [-y, y] on activation");
        d.field("Life", Life, "seconds to live (0 or less: forever)");
        d.field("startingColor", startingColor, "colour at the start of the life");
        d.field("finalColor", finalColor, "colour at the end of the life");
        d.field("spriteRenderer", spriteRenderer, "the sprite that fades (else the object's own)");
        d.operation("DestroyMe", *this, &Particle::DestroyMe, "removes the particle");
    }

    // Destroys the particle's object.
    void DestroyMe();

    Vec2 position() const { return Position; }

private:
    void moveWholeUnits();
    Color currentColor() const;

    Vec2 Position;
    float startingLife = 0.0f;
};

} // namespace ledge
