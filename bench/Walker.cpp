/*
 * Sets the walker's speed in frameStep and moves by it in lateStep, turning round or stopping when
 * blocked.
 */
#include "Walker.h"

namespace ledge::bench {

void Walker::frameStep(float dt) {
    Actor::frameStep(dt);
    Speed.x = kWalkSpeed * static_cast<float>(direction);
    Speed.y -= kGravity * dt;
}

void Walker::lateStep(float dt) {
    if (MoveH(Speed.x * dt)) {
        Speed.x = 0.0f;
        direction = -direction;
    }
    if (MoveV(Speed.y * dt)) Speed.y = 0.0f;
}

} // namespace ledge::bench
