#pragma once
// Level geometry that travels at a constant speed, turns back at bumpers with a short squash of its
// sprite holder, and carries the actors standing on it. Solid or one-way for the actors depending on
// the layer of its collider.
#include "platform/Description.h"
#include "solids/MovingSolid.h"

namespace ledge {

class MovingPlatform : public MovingSolid {
  public:
    LEDGE_COMPONENT(MovingPlatform)

    // Finds the riders once, moves horizontally then vertically, eases the squash.
    void describe(Describer& d) override {
        d.about("geometry that travels and carries its riders");
        MovingSolid::describe(d);
    }
    void lateStep(float dt) override;

    bool MoveHExactPlatform(int moveH) override;
    bool MoveVExactPlatform(int moveV) override;
};

} // namespace ledge
