// Level geometry: the moving platform and block, the falling platform, the push block, and plain
// static boxes (Solid, OneWay, Ladder, Bumper) for geometry drawn as rectangles instead of tiles.
#include "content/PrefabBuilders.h"

#include "content/PrefabParts.h"
#include "kinematics/PushBlock.h"
#include "level/CollisionLayers.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingBlock.h"
#include "solids/MovingPlatform.h"

namespace ledge::content {

namespace {

// `Solid` here is the component type to add, unrelated to Layer::Solid. It must have SpriteHolder
// and myCollider members that accept these pointers.
template <class Solid>
Built buildMovingSolid(PrefabContext& ctx, const Placement& at, const char* name, const char* image, int layer,
                       Vec2 fallback) {
    const Vec2 size = at.sizeOr(fallback);
    GameObject& o = rootObject(ctx, at, name, at.boxCenter(size), layer);
    BoxCollider& box = addBox(o, size, false);
    Solid& solid = o.addComponent<Solid>();
    // No animator name is passed, so the child gets no Animator and shows a still picture. The
    // "platform" and "block" sheets are both sliced, so the picture takes the box's size: a
    // platform drawn 48x8 gets a 48x8 picture.
    GameObject& sprite = addSpriteChild(ctx, o, image, size);
    solid.SpriteHolder = &sprite;
    solid.myCollider = &box;
    Built b{&o, {}};
    expose(b, solid);
    exposeBox(b, box);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeObject(b);
    return b;
}

// Falls back to one tile when the map gives no size. No sprite is added, so the object brings no
// picture of its own, and its kind is told by the layer and the default name.
Built buildStaticBox(PrefabContext& ctx, const Placement& at, const char* name, int layer) {
    const Vec2 size = at.sizeOr(ctx.tileSize());
    GameObject& o = rootObject(ctx, at, name, at.boxCenter(size), layer);
    BoxCollider& box = addBox(o, size, false);
    Built b{&o, {}};
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

} // namespace

// Sits on the OneWay layer, the same one buildOneWay uses, while the moving block goes on
// MovingSolid.
Built buildMovingPlatform(PrefabContext& ctx, const Placement& at) {
    return buildMovingSolid<MovingPlatform>(ctx, at, "MovingPlatform", "platform", ledge::Layer::OneWay, {32.0f, 8.0f});
}

Built buildMovingBlock(PrefabContext& ctx, const Placement& at) {
    return buildMovingSolid<MovingBlock>(ctx, at, "MovingBlock", "block", ledge::Layer::MovingSolid, {32.0f, 16.0f});
}

// Built apart from buildMovingSolid because this component is given an Animator instead of a
// sprite holder. It starts in "Idle" (frame 0); the sheet's "Fall" clip runs frames 1 to 4 once,
// 0.4 seconds in all.
Built buildFallingPlatform(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({32.0f, 8.0f});
    GameObject& o = rootObject(ctx, at, "FallingPlatform", at.boxCenter(size), ledge::Layer::Solid);
    BoxCollider& box = addBox(o, size, false);
    FallingPlatform& platform = o.addComponent<FallingPlatform>();
    GameObject& sprite = addSpriteChild(ctx, o, "falling_platform", size, "falling_platform", "Idle");
    platform.myCollider = &box;
    // Not null here: addSpriteChild adds an Animator whenever the animator name is not empty.
    platform.myAnimator = sprite.getComponent<Animator>();
    Built b{&o, {}};
    expose(b, platform);
    exposeBox(b, box);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeObject(b);
    return b;
}

Built buildPushBlock(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({16.0f, 16.0f});
    GameObject& o = rootObject(ctx, at, "PushBlock", at.boxCenter(size), ledge::Layer::MovingSolid);
    BoxCollider& box = addBox(o, size, false);
    PushBlock& block = o.addComponent<PushBlock>();
    block.myCollider = &box;
    // The sprite is on the block itself, not on a child, so it moves with the object and needs no
    // holder. "block" is a sliced sheet, so a block drawn 24x16 is covered by a 24x16 picture.
    SpriteRenderer& sprite = addSprite(o, "block", size);
    Built b{&o, {}};
    expose(b, block);
    exposeBox(b, box);
    expose(b, sprite);
    exposeObject(b);
    return b;
}

Built buildSolid(PrefabContext& ctx, const Placement& at) { return buildStaticBox(ctx, at, "Solid", ledge::Layer::Solid); }
Built buildOneWay(PrefabContext& ctx, const Placement& at) { return buildStaticBox(ctx, at, "OneWay", ledge::Layer::OneWay); }
// The ladder's box is an ordinary collider like the other three, not a trigger, so the Ladder
// layer is what sets it apart from solid ground.
Built buildLadder(PrefabContext& ctx, const Placement& at) { return buildStaticBox(ctx, at, "Ladder", ledge::Layer::Ladder); }
Built buildBumper(PrefabContext& ctx, const Placement& at) { return buildStaticBox(ctx, at, "Bumper", ledge::Layer::Bumper); }

} // namespace ledge::content
