#include "kinematics/PushBlock.h"

#include "kinematics/Calc.h"

namespace ledge {

void PushBlock::create() { runActorCreation(); }

// The block's own frame step does not clear `pushing`: nothing reads it on a block.
void PushBlock::frameStep(float dt) {
    wasOnGround = onGround;
    onGround = OnGround();
    if (!onGround) Speed.y = Calc::Approach(Speed.y, MaxFall, Gravity * dt);
}

void PushBlock::lateStep(float dt) {
    if (MoveV(Speed.y * dt)) Speed.y = 0.0f;
}

} // namespace ledge
