#include "presentation/Particle.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge {

namespace {

float roundHalfEven(float v) { return std::nearbyint(v); }

} // namespace

void Particle::create() {
    if (!spriteRenderer) spriteRenderer.reset(gameObject().getComponent<SpriteRenderer>());
    startingLife = Life;
}

void Particle::activate() {
    const Vec3 p = gameObject().position();
    Position = {roundHalfEven(p.x), roundHalfEven(p.y)};
    gameObject().setPosition(Vec3(Position.x, Position.y, 0.0f));
    // A negative template speed gives reversed bounds; the generator draws from the same interval.
    if (randomRangeXSpeed) Speed.x = scene().random().range(-Speed.x, Speed.x);
    if (randomRangeYSpeed) Speed.y = scene().random().range(-Speed.y, Speed.y);
}

void Particle::frameStep(float dt) {
    if (Life > 0.0f) {
        Life -= dt;
        if (Life <= 0.0f) {
            DestroyMe();
            return;
        }
    }
    movementCounter += Speed;
    moveWholeUnits();
    gameObject().setPosition(Vec3(Position.x, Position.y, 0.0f));

    SpriteRenderer* sprite = spriteRenderer.get();
    if (!sprite) return;
    const Color c = currentColor();
    if (sprite->color != c) sprite->color = c;
}

void Particle::DestroyMe() { gameObject().destroy(); }

void Particle::moveWholeUnits() {
    const float rx = roundHalfEven(movementCounter.x);
    if (rx != 0.0f) {
        movementCounter.x -= rx;
        Position.x += rx;
    }
    const float ry = roundHalfEven(movementCounter.y);
    if (ry != 0.0f) {
        movementCounter.y -= ry;
        Position.y += ry;
    }
}

Color Particle::currentColor() const {
    // A particle created without a life never runs down, so it keeps its starting colour; this also
    // keeps 0 / 0 out of the fraction.
    const float fraction = startingLife > 0.0f ? std::clamp(Life / startingLife, 0.0f, 1.0f) : 1.0f;
    return Color::lerp(finalColor, startingColor, fraction);
}

} // namespace ledge
