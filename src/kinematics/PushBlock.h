#pragma once
// A crate that falls under its own gravity and moves sideways only when a grounded actor that may
// push blocks walks into it, one unit per push.
#include "platform/Description.h"
#include "kinematics/Actor.h"

namespace ledge {

class PushBlock : public Actor {
public:
    LEDGE_COMPONENT(PushBlock)

    float Gravity = 900.0f;
    float MaxFall = -240.0f;

    void describe(Describer& d) override {
        d.about("a crate the player pushes");
        d.field("Gravity", Gravity, "downward acceleration, units/s^2 (positive pulls down)");
        d.field("MaxFall", MaxFall, "terminal fall speed, units/s (negative: downward)");
        describeActor(d);
    }
    void create() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
};

} // namespace ledge
