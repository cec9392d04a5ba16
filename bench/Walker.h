#pragma once
// The character of the walkers scene: it falls under gravity, walks at a constant speed and turns
// round when its horizontal move is blocked. It collides with the tiles only.
#include "kinematics/Actor.h"

namespace ledge::bench {

class Walker : public Actor {
public:
    LEDGE_COMPONENT(Walker)

    static constexpr float kGravity = 900.0f;  // units/s², no fall-speed limit: the level is closed
    static constexpr float kWalkSpeed = 64.0f; // units/s
    int direction = 1;                         // +1 right, -1 left

    void frameStep(float dt) override;
    void lateStep(float dt) override;
};

} // namespace ledge::bench
