#pragma once
// What the moving platform and the moving block share: a constant speed per axis integrated in whole
// pixels with a sub-pixel counter, reversal at bumpers, the side-strip probes on the solid's own box
// and the search for the actors beside it. A moving solid is not an actor: it ignores walls and
// moves the actors it finds through their own MoveHExact/MoveVExact, never damaging them.
#include <vector>

#include "kinematics/Actor.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Ref.h"
#include "platform/Vec2.h"

namespace ledge {

class MovingSolid : public Component {
  public:
    // ---- tuning (level data)
    Vec2 Speed;                   // "Speed/Direction of the Movement": units per second, sign = direction
    Vec2 movementCounter;         // sub-pixel remainder per axis
    Ref<GameObject> SpriteHolder; // "Squash & Stretch": the object whose scale shows SpriteScale
    Vec2 SpriteScale{1.0f, 1.0f};
    LayerMask bumper_layer = 0;   // "Bumper Layer": colliders that turn the solid back
    LayerMask entities_layer = 0; // layers searched for actors to carry and shove
    Ref<Collider> myCollider;     // found on the object at creation unless the level data set it
    // Actors in the top side strip at the start of the current late step.
    std::vector<Ref<Actor>> EntitiesOnTop;

    void create() override;
    // The fields both kinds of moving solid share (each lists them after its summary).
    void describe(Describer& d) override {
        d.field("Speed", Speed, "Speed/Direction of the Movement, units per second (sign: direction)");
        d.field("SpriteHolder", SpriteHolder, "Squash & Stretch: the object that carries the sprite", Opt().isRequired());
        d.field("bumper_layer", bumper_layer, "Bumper Layer: colliders that turn the solid back");
        d.field("entities_layer", entities_layer, "layers searched for actors to carry and shove");
        d.field("myCollider", myCollider, "the box that moves and is probed (else the object's own)");
        d.clearedOnCopy("EntitiesOnTop", EntitiesOnTop);
    }

    // Adds the distance to the axis's counter and moves by the whole pixels; true when a bumper
    // stopped the movement.
    bool MoveHPlatform(float moveH);
    bool MoveVPlatform(float moveV);
    // Pixel by pixel, moving the listed actors after each pixel; true when a bumper stopped it.
    virtual bool MoveHExactPlatform(int moveH) = 0;
    virtual bool MoveVExactPlatform(int moveV) = 0;

    // The actor probes of the same names, on this solid's box; its own collider is not excluded.
    bool CheckColInDir(Vec2 dir, LayerMask layer);
    void CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out);

  protected:
    // Refills `out` with the distinct actors in the side strip for `dir`.
    void GetEntitiesOnDir(Vec2 dir, LayerMask layer, std::vector<Ref<Actor>>& out);
    void UpdateSprite();
    // True when a bumper lies in the side strip ahead; clears that axis's counter.
    bool bumperAhead(Vec2 dir, float& counter);
    // Moves the solid's object by whole units, writing depth 0.
    void moveBy(float dx, float dy);
    bool hasCollider() const { return myCollider.get() != nullptr; }

  private:
    std::vector<Collider*> hits_; // reused query buffer
};

// Moves every listed actor one unit; the results are not looked at (an actor that cannot follow
// stays where it is, and its own crush test handles the overlap).
void moveActorsH(const std::vector<Ref<Actor>>& actors, int s);
void moveActorsV(const std::vector<Ref<Actor>>& actors, int s);

} // namespace ledge
