#pragma once
// Travels like the moving platform but acts on all four sides: it carries the actors on its top and
// shoves the actors on the side it moves towards (and those under it when it moves down). It never
// squashes its sprite.
#include <vector>

#include "platform/Description.h"
#include "solids/MovingSolid.h"

namespace ledge {

class MovingBlock : public MovingSolid {
  public:
    LEDGE_COMPONENT(MovingBlock)

    // Actors in the bottom, right and left side strips at the start of the current late step.
    std::vector<Ref<Actor>> EntitiesOnBot;
    std::vector<Ref<Actor>> EntitiesOnRight;
    std::vector<Ref<Actor>> EntitiesOnLeft;

    void describe(Describer& d) override {
        d.about("geometry that travels and shoves on all sides");
        MovingSolid::describe(d);
        d.clearedOnCopy("EntitiesOnBot", EntitiesOnBot);
        d.clearedOnCopy("EntitiesOnRight", EntitiesOnRight);
        d.clearedOnCopy("EntitiesOnLeft", EntitiesOnLeft);
    }
    // Finds the actors on the four sides once, then moves horizontally and vertically.
    void lateStep(float dt) override;

    bool MoveHExactPlatform(int moveH) override;
    bool MoveVExactPlatform(int moveV) override;
};

} // namespace ledge
