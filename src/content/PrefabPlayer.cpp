// The player: its two boxes (a map may set either: collider.size, duckCollider.offset, ...), body,
// health and a "Sprite" child that carries everything the animation clips call (the animator calls
// the components of its own object): AnimatorEvents, the melee hit box (its attack shape on a disabled child polygon) and the bow's projectile spawner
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

constexpr float kSwingReach = 16.0f; // from the player's middle to 12 units past its front

// The swing: a box in front of the player as tall as its standing box, standing on its bottom.
std::vector<Vec2> swingOutline(float height) {
    return {{0.0f, 0.0f}, {kSwingReach, 0.0f}, {kSwingReach, height}, {0.0f, height}};
}

// The bottom of the standing box on the feet, the picture on the bottom of the box and the swing
// as tall as the box.
void standOnBox(GameObject& player, GameObject& sprite, const BoxCollider& box, Vec2 feet) {
    player.setPosition(Vec2{feet.x, feet.y + feetToCenter(box.size, box.offset)});
    sprite.setLocalPosition(Vec3(0.0f, box.offset.y - box.size.y * 0.5f, 0.0f));
    if (GameObject* shape = sprite.findChild("AttackShape"))
        if (PolygonCollider* outline = shape->getComponent<PolygonCollider>()) outline->setPath(0, swingOutline(box.size.y));
}

// The player's standing box when it is the player's own (a map may aim it elsewhere).
BoxCollider* ownStandingBox(const GameObject& o) {
    const Player* player = o.getComponent<Player>();
    BoxCollider* box = player ? player->myNormalCollider.get() : nullptr;
    return box && &box->gameObject() == &o ? box : nullptr;
}

} // namespace

float playerFeetToCenter(const GameObject* player) {
    const BoxCollider* box = player ? ownStandingBox(*player) : nullptr;
    return box ? feetToCenter(box->size, box->offset) : kPlayerFeetToCenter;
}

Vec2 playerFeet(const GameObject& player) {
    const Vec2 at = player.position().xy();
    return {at.x, at.y - playerFeetToCenter(&player)};
}

void standPlayerOnFeet(GameObject& player, Vec2 feet) {
    const Player* p = player.getComponent<Player>();
    GameObject* sprite = p ? p->SpriteHolder.get() : nullptr;
    if (const BoxCollider* box = ownStandingBox(player); box && sprite) standOnBox(player, *sprite, *box, feet);
}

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
    sprite.setLocalPosition(Vec3(0.0f, kPlayerBoxOffset.y - kPlayerBoxSize.y * 0.5f, 0.0f)); // on the box's bottom
    sprite.layer = ledge::Layer::Trigger;
    sprite.addComponent<AnimatorEvents>();

    GameObject& shapeObject = scene.createObject("AttackShape", &sprite);
    shapeObject.layer = ledge::Layer::Trigger;
    PolygonCollider& shape = shapeObject.addComponent<PolygonCollider>();
    shape.isTrigger = true;
    shape.enabled = false; // a pattern only: the hit box copies its outline into its live area
    shape.setPathCount(1);
    shape.setPath(0, swingOutline(kPlayerBoxSize.y));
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

// The map may have set another standing box: stand it on the feet again.
void finishPlayer(PrefabContext&, const Placement& at, Built& b) { standPlayerOnFeet(*b.root, at.feet()); }

} // namespace ledge::content
