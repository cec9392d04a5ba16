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

// A trigger box on the Trigger layer with component C and a sprite child showing `sheet` ("Idle").
template <class C>
Built buildTriggerWithSprite(PrefabContext& ctx, const Placement& at, const char* name, Vec2 defaultSize,
                             const char* sheet) {
    const Vec2 size = at.sizeOr(defaultSize);
    GameObject& o = rootObject(ctx, at, name, at.boxCenter(size), ledge::Layer::Trigger);
    addBox(o, size, true);
    C& component = o.addComponent<C>();
    GameObject& sprite = addSpriteChild(ctx, o, sheet, size, sheet, "Idle");
    Built b{&o, {}};
    expose(b, component);
    expose(b, *sprite.getComponent<SpriteRenderer>());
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

Built buildMarker(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "Object", at.center, ledge::Layer::Default);
    Built b{&o, {}};
    exposeObject(b);
    return b;
}

Built buildCheckpoint(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({16.0f, 32.0f});
    GameObject& o = rootObject(ctx, at, "Checkpoint", at.boxCenter(size), ledge::Layer::Trigger);
    addBox(o, size, true);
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
    exposeObject(b);
    return b;
}

Built buildDoor(PrefabContext& ctx, const Placement& at) {
    return buildTriggerWithSprite<Door>(ctx, at, "Door", {16.0f, 24.0f}, "door");
}

Built buildSpike(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({16.0f, 8.0f});
    Placement upright = at;
    upright.rotation = 0.0f; // the spike turns itself for its direction
    GameObject& o = rootObject(ctx, upright, "Spike", at.boxCenter(size), ledge::Layer::Trigger);
    addBox(o, size, true);
    Spike& spike = o.addComponent<Spike>();
    // The sheet's points fill the lower half of its frame: twice the box's height, standing on it.
    GameObject& holder = addSpriteChild(ctx, o, "spike", size);
    SpriteRenderer& sprite = *holder.getComponent<SpriteRenderer>();
    sprite.size = {size.x, size.y * 2.0f};
    spike.Sprite = &sprite;
    Built b{&o, {}};
    expose(b, spike);
    expose(b, sprite);
    exposeObject(b);
    return b;
}

void finishSpike(PrefabContext&, Built& b) {
    // A spike pointing sideways is turned a quarter by its set-up, so its upright box is the
    // drawn box turned back: the drawn shape stays what the player touches.
    Spike* spike = b.root->getComponent<Spike>();
    BoxCollider* box = b.root->getComponent<BoxCollider>();
    if (!spike || !box) return;
    if (spike->direction == Spike::Directions::Left || spike->direction == Spike::Directions::Right)
        box->size = {box->size.y, box->size.x};
    // Mirrored for Down, the points land in the upper half of the picture: lower it by a box.
    if (spike->direction == Spike::Directions::Down)
        if (GameObject* holder = b.root->findChild("Sprite")) holder->setLocalPosition(Vec3(0.0f, -box->size.y * 1.5f, 0.0f));
    if (GameObject* holder = b.root->findChild("Sprite")) {
        if (SpriteRenderer* sprite = holder->getComponent<SpriteRenderer>()) sprite->size = {box->size.x, box->size.y * 2.0f};
        holder->setLocalPosition(Vec3(0.0f, -box->size.y * 0.5f, 0.0f));
    }
}

Built buildSpring(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({16.0f, 8.0f});
    GameObject& o = rootObject(ctx, at, "Spring", at.boxCenter(size), ledge::Layer::Trigger);
    addBox(o, size, true);
    Spring& spring = o.addComponent<Spring>();
    GameObject& sprite = addSpriteChild(ctx, o, "spring", size, "spring", "Idle");
    spring.animator = sprite.getComponent<Animator>();
    Built b{&o, {}};
    expose(b, spring);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    exposeObject(b);
    return b;
}

Built buildRefill(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({10.0f, 10.0f});
    GameObject& o = rootObject(ctx, at, "Refill", at.boxCenter(size), ledge::Layer::Trigger);
    addBox(o, size, true);
    GameObject& holder = addSpriteChild(ctx, o, "refill", size, "refill", "Idle");
    SpriteRenderer& sprite = *holder.getComponent<SpriteRenderer>();
    Refill& refill = o.addComponent<Refill>();
    refill.Sprite = &sprite;
    Built b{&o, {}};
    expose(b, refill);
    expose(b, sprite);
    exposeObject(b);
    return b;
}

Built buildHealthPotion(PrefabContext& ctx, const Placement& at) {
    return buildTriggerWithSprite<HealthPotion>(ctx, at, "HealthPotion", {8.0f, 10.0f}, "potion");
}

} // namespace ledge::content
