#pragma once
// The 2D physics body an actor carries. Nothing simulates it: actors move by writing their position,
// and a projectile moves its body to a position.
#include "platform/Component.h"
#include "platform/GameObject.h"

namespace ledge {

class Rigidbody : public Component {
public:
    LEDGE_COMPONENT(Rigidbody)
    bool kinematic = true;

    void movePosition(Vec2 p) { gameObject().setPosition(p); }
};

} // namespace ledge
