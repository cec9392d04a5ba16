// The player: its two boxes (a map may set either: collider.size, duckCollider.offset, ...), body, health and a "Sprite" child that carries everything the
// animation clips call (the animator calls the components of its own object): AnimatorEvents, the
// melee hit box (its attack shape on a disabled child polygon) and the bow's projectile spawner
// (its muzzle on a child). The whole player is mirrored to face its Facing, so the hit box and the
// muzzle sit on its right in local space.
#include "content/PrefabBuilders.h"

#include "combat/Health.h"
#include "combat/HitBoxManager.h"
#include "combat/ProjectileSpawner.h"
#include "content/PrefabParts.h"
#include "level/CollisionLayers.h"
#include "platform/Rigidbody.h"
#include "player/AnimatorEvents.h"
#include "player/Player.h"
#include "presentation/SpriteFlasher.h"

namespace ledge::content {

namespace {

// The bottom of the standing box on the feet, and the picture on the bottom of the box.
void standOnBox(GameObject& player, GameObject& sprite, const BoxCollider& box, Vec2 feet) {
    player.setPosition(Vec2{feet.x, feet.y + feetToCenter(box.size, box.offset)});
    sprite.setLocalPosition(Vec3(0.0f, box.offset.y - box.size.y * 0.5f, 0.0f));
}

} // namespace

Built buildPlayer(PrefabContext& ctx, const Placement& at) {
    Scene& scene = ctx.scene();
    const Vec2 feet = at.feet();
    GameObject& o = rootObject(ctx, at, "Player", {feet.x, feet.y + kPlayerFeetToCenter}, ledge::Layer::Default);
    o.tag = "Player";
    BoxCollider& normal = addBox(o, kPlayerBoxSize, false, kPlayerBoxOffset);
    BoxCollider& ducking = addBox(o, kPlayerDuckBoxSize, false, kPlayerDuckBoxOffset);
    ducking.enabled = false;
    o.addComponent<Rigidbody>();
    Player& player = o.addComponent<Player>();
    Health& health = o.addComponent<Health>();

    GameObject& sprite = addSpriteChild(ctx, o, "player", kPlayerBoxSize, "player", "Idle");
    standOnBox(o, sprite, normal, feet);
    sprite.layer = ledge::Layer::Trigger;
    sprite.addComponent<AnimatorEvents>();

    // The swing: a box in front of the player, from its middle to 12 units past its front, as tall
    // as the player (the sprite object sits on the box's bottom edge).
    GameObject& shapeObject = scene.createObject("AttackShape", &sprite);
    shapeObject.layer = ledge::Layer::Trigger;
    PolygonCollider& shape = shapeObject.addComponent<PolygonCollider>();
    shape.isTrigger = true;
    shape.enabled = false; // a pattern only: the hit box copies its outline into its live area
    shape.setPathCount(1);
    shape.setPath(0, {{0.0f, 0.0f}, {16.0f, 0.0f}, {16.0f, 14.0f}, {0.0f, 14.0f}});
    HitBoxManager& hitBox = sprite.addComponent<HitBoxManager>();
    hitBox.attack1 = &shape;
    hitBox.owner = &health;

    GameObject& barrel = scene.createObject("GunBarrel", &sprite);
    barrel.layer = ledge::Layer::Trigger;
    barrel.setLocalPosition(Vec3(6.0f, 8.0f, 0.0f));
    ProjectileSpawner& bow = sprite.addComponent<ProjectileSpawner>();
    bow.owner = &health;
    bow.gunBarrel = &barrel;
    bow.projectile = ctx.builtinTemplate("arrow").getComponent<Projectile>();

    SpriteFlasher& flasher = sprite.addComponent<SpriteFlasher>();
    flasher.spriteRenderer = sprite.getComponent<SpriteRenderer>();

    player.myCollider = &normal;
    player.myNormalCollider = &normal;
    player.myDuckingCollider = &ducking;
    player.SpriteHolder = &sprite;
    player.animator = sprite.getComponent<Animator>();
    player.DustParticle = &ctx.builtinTemplate("dust");
    player.DashDustParticle = &ctx.builtinTemplate("dash_dust");

    Built b{&o, {}};
    expose(b, player);
    expose(b, health);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    expose(b, *sprite.getComponent<Animator>());
    expose(b, hitBox);
    expose(b, bow);
    expose(b, flasher);
    exposeBox(b, normal, "collider", true);
    exposeBox(b, ducking, "duckCollider", true);
    exposeObject(b);
    return b;
}

void finishPlayer(PrefabContext&, const Placement& at, Built& b) {
    // The map may have set another standing box: stand it on the feet again.
    const Player* player = b.root->getComponent<Player>();
    BoxCollider* box = player ? player->myNormalCollider.get() : nullptr;
    GameObject* sprite = player ? player->SpriteHolder.get() : nullptr;
    if (box && sprite && &box->gameObject() == b.root) standOnBox(*b.root, *sprite, *box, at.feet());
}

} // namespace ledge::content
