#pragma once
// Everything that moves through a level with pixel-exact collision. An actor asks yes/no questions
// about rectangles built from its collider box and moves itself one whole unit at a time, keeping
// the fraction of each frame's travel in movementCounter.
//
// Probe geometry (L, R, B, T are the collider box's edges):
//   probe rectangle at (dx, dy): the box shrunk by 0.1 on every side, shifted by (dx, dy);
//   side strip for a direction: 0.5 deep just outside one face, inset 0.1 at both ends; x is tested
//   before y and only the signs count.
// An actor without a collider has nothing to probe with: every probe finds nothing (so it moves
// freely and is never on the ground); its creation step reports the missing collider.
#include <vector>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Layers.h"
#include "platform/Ref.h"
#include "platform/Vec2.h"

namespace ledge {

// What every move reads (speed, remainder, solid layers, the own collider's reference) comes first
// and shares one cache line with the component's own header.
class alignas(64) Actor : public Component {
public:
    LEDGE_COMPONENT(Actor)

    bool onGround = true;
    bool wasOnGround = true;
    bool canPushBlock = false;
    bool pushing = false;
    Vec2 Speed;
    Vec2 movementCounter;
    LayerMask solid_layer = 0;
    // The collider all probes are built from; level data may set it, otherwise creation finds it.
    Ref<Collider> myCollider;
    LayerMask oneway_layer = 0;
    LayerMask ladder_layer = 0;

    void describe(Describer& d) override { describeActor(d); }
    void create() override;
    void frameStep(float) override { pushing = false; }

    // The layer sets and the push flag every actor shares (each actor lists them after its own).
    void describeActor(Describer& d) {
        d.field("solid_layer", solid_layer, "layers that block movement");
        d.field("oneway_layer", oneway_layer, "layers of one-way platforms (block only from above)");
        d.field("ladder_layer", ladder_layer, "layers of ladder areas");
        d.field("canPushBlock", canPushBlock, "horizontal movement may push push blocks");
        d.field("myCollider", myCollider, "collider whose box every probe is built from (else the object's own)");
    }

    // ---- probes
    bool CheckColAtPlace(Vec2 extraPos, LayerMask layer);
    // Appends every collider in the probe rectangle (own included) to `out`.
    void CheckColAtPlaceAll(Vec2 extraPos, LayerMask layer, std::vector<Collider*>& out);
    bool CheckColAtPlaceOld(Vec2 extraPos, LayerMask layer);
    bool CollisionSelf(LayerMask layer);
    bool CheckColInDir(Vec2 dir, LayerMask layer);
    void CheckColsInDirAll(Vec2 dir, LayerMask layer, std::vector<Collider*>& out);
    bool CollisionAtPlace(Vec2 position, LayerMask layer);
    virtual bool OnGround();

    // ---- movement
    bool MoveH(float moveH);
    bool MoveV(float moveV);
    virtual bool MoveHExact(int moveH);
    bool MoveVExact(int moveV);

    // The collider probes are built from, or nullptr.
    Collider* collider() const;
    // The collider box, or false when the actor has no collider.
    bool colliderBox(ColliderBox& box) const;

protected:
    void runActorCreation();
    // Moves the object by whole units, writing depth 0.
    void moveBy(float dx, float dy);

private:
    bool probeRect(Vec2 extraPos, Vec2& a, Vec2& b) const;
    bool sideStrip(Vec2 dir, Vec2& a, Vec2& b) const;
    std::vector<Collider*> hits_;
};

// Side strip and probe rectangle of any box, shared by the actors and the moving solids.
struct Probe {
    static void rect(const ColliderBox& box, Vec2 extraPos, Vec2& a, Vec2& b) {
        a = {box.left() + 0.1f + extraPos.x, box.top() - 0.1f + extraPos.y};
        b = {box.right() - 0.1f + extraPos.x, box.bottom() + 0.1f + extraPos.y};
    }
    // The probe rectangle by its edges.
    static Aabb area(const ColliderBox& box, Vec2 extraPos) {
        Vec2 a, b;
        rect(box, extraPos, a, b);
        return Aabb::fromCorners(a, b);
    }
    static void strip(const ColliderBox& box, Vec2 dir, Vec2& a, Vec2& b);
};

} // namespace ledge
