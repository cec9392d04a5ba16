// The platform always takes its pixel first and the riders follow by the same pixel through their
// own movement steps, so a rider on a sinking platform is not held up by it and a rider on a rising
// one is lifted out of the one-pixel overlap by its upward step.
#include "solids/MovingPlatform.h"

namespace ledge {

void MovingPlatform::lateStep(float dt) {
    if (!hasCollider()) return; // nothing to probe bumpers or riders with: it stands still
    GetEntitiesOnDir({0.0f, 1.0f}, entities_layer, EntitiesOnTop);
    if (Speed.x != 0.0f && MoveHPlatform(Speed.x * dt)) {
        Speed.x = -Speed.x;
        SpriteScale = {1.2f, 1.2f};
    }
    if (Speed.y != 0.0f && MoveVPlatform(Speed.y * dt)) {
        Speed.y = -Speed.y;
        SpriteScale = {1.2f, 1.2f};
    }
    UpdateSprite();
}

bool MovingPlatform::MoveHExactPlatform(int moveH) {
    if (moveH == 0) return false;
    const int s = moveH > 0 ? 1 : -1;
    for (int i = 0; i != moveH; i += s) {
        if (bumperAhead({static_cast<float>(s), 0.0f}, movementCounter.x)) return true;
        moveBy(static_cast<float>(s), 0.0f);
        moveActorsH(EntitiesOnTop, s);
    }
    return false;
}

bool MovingPlatform::MoveVExactPlatform(int moveV) {
    if (moveV == 0) return false;
    const int s = moveV > 0 ? 1 : -1;
    for (int i = 0; i != moveV; i += s) {
        if (bumperAhead({0.0f, static_cast<float>(s)}, movementCounter.y)) return true;
        moveBy(0.0f, static_cast<float>(s));
        moveActorsV(EntitiesOnTop, s);
    }
    return false;
}

} // namespace ledge
