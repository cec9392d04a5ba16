// The two enemies: a trigger box on layer 0 (the touch area and the probes' box), the enemy, its
// Health and a "Sprite" child with an animator and a flasher. Their art faces left: the enemy
// mirrors its object by -Facing.
#include "content/PrefabBuilders.h"

#include <algorithm>

#include "combat/Health.h"
#include "content/PrefabParts.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "level/CollisionLayers.h"
#include "presentation/SpriteFlasher.h"

namespace ledge::content {

namespace {

template <class Enemy>
Built buildEnemy(PrefabContext& ctx, const Placement& at, const char* name, const char* animator, const char* idle,
                 Vec2 size, Vec2 position) {
    GameObject& o = rootObject(ctx, at, name, position, ledge::Layer::Default);
    BoxCollider& box = addBox(o, size, true);
    Enemy& enemy = o.addComponent<Enemy>();
    Health& health = o.addComponent<Health>();
    GameObject& sprite = addSpriteChild(ctx, o, animator, size, animator, idle);
    SpriteFlasher& flasher = sprite.addComponent<SpriteFlasher>();
    flasher.spriteRenderer = sprite.getComponent<SpriteRenderer>();
    enemy.SpriteHolder = &sprite;
    enemy.animator = sprite.getComponent<Animator>();
    Built b{&o, {}};
    expose(b, enemy);
    expose(b, health);
    expose(b, *sprite.getComponent<SpriteRenderer>());
    expose(b, *sprite.getComponent<Animator>());
    expose(b, flasher);
    exposeBox(b, box);
    exposeObject(b);
    return b;
}

} // namespace

Built buildCrawler(PrefabContext& ctx, const Placement& at) {
    // The crawler's box is square: the smaller side of the drawn shape, 8 for a point.
    const float side = at.hasSize() ? std::min(at.size.x, at.size.y) : 8.0f;
    const Vec2 size{side, side};
    return buildEnemy<WallCrawlerEnemy>(ctx, at, "WallCrawlerEnemy", "crawler", "Normal", size, at.boxCenter(size));
}

Built buildWorm(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({10.0f, 6.0f});
    return buildEnemy<WormEnemy>(ctx, at, "WormEnemy", "worm", "Idle", size, at.boxCenter(size));
}

} // namespace ledge::content
