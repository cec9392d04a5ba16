// The block takes its pixel first and the actors follow by the same pixel, each through its own
// movement step. An actor that cannot follow stays put and the block moves on into it; the actor's
// own crush test in its late step decides what that means (the player dies).
#include "solids/MovingBlock.h"

namespace ledge {

void MovingBlock::lateStep(float dt) {
    if (!hasCollider()) return; // nothing to probe bumpers or actors with: it stands still
    GetEntitiesOnDir({0.0f, 1.0f}, entities_layer, EntitiesOnTop);
    GetEntitiesOnDir({0.0f, -1.0f}, entities_layer, EntitiesOnBot);
    GetEntitiesOnDir({-1.0f, 0.0f}, entities_layer, EntitiesOnLeft);
    GetEntitiesOnDir({1.0f, 0.0f}, entities_layer, EntitiesOnRight);
    if (Speed.x != 0.0f && MoveHPlatform(Speed.x * dt)) Speed.x = -Speed.x;
    if (Speed.y != 0.0f && MoveVPlatform(Speed.y * dt)) Speed.y = -Speed.y;
}

bool MovingBlock::MoveHExactPlatform(int moveH) {
    if (moveH == 0) return false;
    const int s = moveH > 0 ? 1 : -1;
    const std::vector<Ref<Actor>>& ahead = s > 0 ? EntitiesOnRight : EntitiesOnLeft;
    for (int i = 0; i != moveH; i += s) {
        if (bumperAhead({static_cast<float>(s), 0.0f}, movementCounter.x)) return true;
        moveBy(static_cast<float>(s), 0.0f);
        moveActorsH(EntitiesOnTop, s);
        moveActorsH(ahead, s);
    }
    return false;
}

bool MovingBlock::MoveVExactPlatform(int moveV) {
    if (moveV == 0) return false;
    const int s = moveV > 0 ? 1 : -1;
    for (int i = 0; i != moveV; i += s) {
        if (bumperAhead({0.0f, static_cast<float>(s)}, movementCounter.y)) return true;
        moveBy(0.0f, static_cast<float>(s));
        moveActorsV(EntitiesOnTop, s);
        if (s < 0) moveActorsV(EntitiesOnBot, s); // going up, the actors under it stay put
    }
    return false;
}

} // namespace ledge
