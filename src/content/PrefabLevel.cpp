// Level flow and interactables: the game manager, spawn points, checkpoints, doors, spikes,
// springs, dash refills and potions. Everything the player touches is a trigger box on the
// Trigger layer, so no actor's layer sets find it.
#include "content/PrefabBuilders.h"

#include "content/PrefabParts.h"
#include "level/Checkpoint.h"
#include "level/CollisionLayers.h"
#include "level/Door.h"
#include "level/GameManager.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "level/Spike.h"
#include "level/Spring.h"
#include "platform/Animator.h"

namespace ledge::content {
namespace {

constexpr Vec2 kCheckpointSize{16.0f, 32.0f};
constexpr Vec2 kSpikeSize{16.0f, 8.0f};

// A trigger box on the Trigger layer with component C and a sprite child showing `sheet` ("Idle").
template <class C>
Built buildTriggerWithSprite(PrefabContext& ctx, const Placement& at, const char* name, Vec2 defaultSize,
                             const char* sheet) {
    const Vec2 size = at.sizeOr(defaultSize);
    GameObject& o = rootObject(ctx, at, name, at.boxCenter(size), ledge::Layer::Trigger);
    BoxCollider& box = addBox(o, size, true);
    C& component = o.addComponent<C>();
    GameObject& sprite = addSpriteChild(ctx, o, sheet, size, sheet, "Idle");
    Built b{&o, {}};
    expose(b, component);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

} // namespace

Built buildGameManager(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "GameManager", at.center, ledge::Layer::Default);
    GameManager& gm = o.addComponent<GameManager>();
    gm.TileSize = ctx.tileSize();
    Built b{&o, {}};
    expose(b, gm);
    exposeObject(b);
    return b;
}

Built buildSpawnPoint(PrefabContext& ctx, const Placement& at) {
    const Vec2 feet = at.feet();
    GameObject& o = rootObject(ctx, at, "SpawnPoint", {feet.x, feet.y + kPlayerFeetToCenter}, ledge::Layer::Default);
    Built b{&o, {}};
    exposeObject(b);
    return b;
}

void finishSpawnPoint(PrefabContext& ctx, const Placement& at, Built& b) {
    // Where the player's position is when its feet stand on the point, for the player's own box.
    const Vec2 feet = at.feet();
    b.root->setPosition(Vec2{feet.x, feet.y + playerFeetToCenter(ctx.player())});
}

Built buildMarker(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "Object", at.center, ledge::Layer::Default);
    Built b{&o, {}};
    exposeObject(b);
    return b;
}

Built buildCheckpoint(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr(kCheckpointSize);
    GameObject& o = rootObject(ctx, at, "Checkpoint", at.boxCenter(size), ledge::Layer::Trigger);
    BoxCollider& box = addBox(o, size, true);
    Checkpoint& checkpoint = o.addComponent<Checkpoint>();
    GameObject& sprite = addSpriteChild(ctx, o, "checkpoint", size, "checkpoint", "Disabled");
    // The player comes back standing on the checkpoint's floor.
    GameObject& spawn = ctx.scene().createObject("SpawnPoint", &o);
    spawn.setLocalPosition(Vec3(0.0f, -size.y * 0.5f + kPlayerFeetToCenter, 0.0f));
    checkpoint.SpawnPoint = &spawn;
    checkpoint.myAnimator = sprite.getComponent<Animator>();
    Built b{&o, {}};
    expose(b, checkpoint);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

void finishCheckpoint(PrefabContext& ctx, const Placement& at, Built& b) {
    // The drawn floor stays where the player comes back, whatever its box; only the player's own
    // box moves the spawn point up or down.
    GameObject* spawn = b.root->findChild("SpawnPoint");
    if (!spawn) return;
    const Vec2 size = at.sizeOr(kCheckpointSize);
    spawn->setLocalPosition(Vec3(0.0f, -size.y * 0.5f + playerFeetToCenter(ctx.player()), 0.0f));
}

Built buildDoor(PrefabContext& ctx, const Placement& at) {
    return buildTriggerWithSprite<Door>(ctx, at, "Door", {16.0f, 24.0f}, "door");
}

Built buildSpike(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr(kSpikeSize);
    Placement upright = at;
    upright.rotation = 0.0f; // the spike turns itself for its direction
    GameObject& o = rootObject(ctx, upright, "Spike", at.boxCenter(size), ledge::Layer::Trigger);
    BoxCollider& box = addBox(o, size, true);
    Spike& spike = o.addComponent<Spike>();
    // The sheet's points fill the lower half of its frame: twice the box's height, standing on it.
    GameObject& holder = addSpriteChild(ctx, o, "spike", size);
    SpriteRenderer& sprite = *holder.getComponent<SpriteRenderer>();
    sprite.size = {size.x, size.y * 2.0f};
    spike.Sprite = &sprite;
    Built b{&o, {}};
    expose(b, spike);
    expose(b, sprite);
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

void finishSpike(PrefabContext&, const Placement& at, Built& b) {
    // A spike pointing sideways is turned a quarter by its set-up, so its upright box and picture
    // are the drawn ones turned back: the drawn shape (or collider.size) stays what the player
    // touches, and the picture follows the drawing.
    Spike* spike = b.root->getComponent<Spike>();
    BoxCollider* box = b.root->getComponent<BoxCollider>();
    if (!spike || !box) return;
    Vec2 drawn = at.sizeOr(kSpikeSize);
    const bool left = spike->direction == Spike::Directions::Left;
    if (left || spike->direction == Spike::Directions::Right) {
        // Left turns the object a quarter counter-clockwise, Right a quarter clockwise.
        box->size = {box->size.y, box->size.x};
        box->offset = left ? Vec2{box->offset.y, -box->offset.x} : Vec2{-box->offset.y, box->offset.x};
        drawn = {drawn.y, drawn.x};
    }
    GameObject* holder = b.root->findChild("Sprite");
    if (!holder) return;
    if (SpriteRenderer* sprite = holder->getComponent<SpriteRenderer>()) sprite->size = {drawn.x, drawn.y * 2.0f};
    // Mirrored for Down, the points land in the upper half of the picture: lower it by a box.
    const float lift = spike->direction == Spike::Directions::Down ? -drawn.y * 1.5f : -drawn.y * 0.5f;
    holder->setLocalPosition(Vec3(0.0f, lift, 0.0f));
}

Built buildSpring(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({16.0f, 8.0f});
    GameObject& o = rootObject(ctx, at, "Spring", at.boxCenter(size), ledge::Layer::Trigger);
    BoxCollider& box = addBox(o, size, true);
    Spring& spring = o.addComponent<Spring>();
    GameObject& sprite = addSpriteChild(ctx, o, "spring", size, "spring", "Idle");
    spring.animator = sprite.getComponent<Animator>();
    Built b{&o, {}};
    expose(b, spring);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

Built buildRefill(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({10.0f, 10.0f});
    GameObject& o = rootObject(ctx, at, "Refill", at.boxCenter(size), ledge::Layer::Trigger);
    BoxCollider& box = addBox(o, size, true);
    GameObject& holder = addSpriteChild(ctx, o, "refill", size, "refill", "Idle");
    SpriteRenderer& sprite = *holder.getComponent<SpriteRenderer>();
    Refill& refill = o.addComponent<Refill>();
    refill.Sprite = &sprite;
    Built b{&o, {}};
    expose(b, refill);
    expose(b, sprite);
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

Built buildHealthPotion(PrefabContext& ctx, const Placement& at) {
    return buildTriggerWithSprite<HealthPotion>(ctx, at, "HealthPotion", {8.0f, 10.0f}, "potion");
}

} // namespace ledge::content
