#pragma once
// Enemies built the way a level builds them, for the combat and enemy tests: an object on layer 0
// with a trigger box (the touch area and the probes' box), the enemy, a Health and a sprite child
// with an animator, on the standard layer sets of the ASCII levels.
#include <memory>
#include <string>

#include "combat/Health.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "level/CollisionLayers.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Scene.h"
#include "support/AsciiLevel.h"

namespace ledge::test {

template <class T> T& addEnemy(Scene& scene, Vec2 center, Vec2 size, int maxHealth, std::string name) {
    GameObject& o = scene.createObject(std::move(name));
    o.layer = Layer::Default;
    o.setPosition(center);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    T& enemy = o.template addComponent<T>();
    enemy.solid_layer = kSolid;
    enemy.oneway_layer = kOneWay;
    enemy.ladder_layer = kLadder;
    enemy.Facing = Facings::Right;
    o.addComponent<Health>().maxHealth = maxHealth;
    GameObject& sprite = scene.createObject(o.name + " sprite", &o);
    enemy.SpriteHolder = &sprite;
    enemy.animator = &sprite.addComponent<Animator>();
    scene.runCreation();
    return enemy;
}

struct CrawlerSetup {
    Vec2 size{8.0f, 8.0f};
    int moveX = 0;
    int moveY = 0;
    float rotation = 0.0f;
    int maxHealth = 1;
};

// A crawler whose box is centred on `center`.
inline WallCrawlerEnemy& addCrawler(Scene& scene, Vec2 center, const CrawlerSetup& setup = {}) {
    WallCrawlerEnemy& c = addEnemy<WallCrawlerEnemy>(scene, center, setup.size, setup.maxHealth, "crawler");
    c.moveX = setup.moveX;
    c.moveY = setup.moveY;
    c.gameObject().setRotation(setup.rotation);
    return c;
}

// A worm (10 x 6 box) standing with the bottom centre of its box at `feet`.
inline WormEnemy& addWorm(Scene& scene, Vec2 feet, int maxHealth = 3, std::string name = "worm") {
    const Vec2 size{10.0f, 6.0f};
    return addEnemy<WormEnemy>(scene, {feet.x, feet.y + size.y * 0.5f}, size, maxHealth, std::move(name));
}

inline Health& healthOf(const Component& c) {
    return *c.gameObject().getComponent<Health>();
}

inline Vec2 pos(const Component& c) {
    return c.gameObject().position().xy();
}

} // namespace ledge::test
