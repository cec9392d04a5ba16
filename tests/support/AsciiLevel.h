#pragma once
// Levels drawn as text for tests. Each character is one tile; the first row is the top of the level.
//   '#' solid tile (Layer::Solid)   '=' one-way platform (Layer::OneWay)   'H' ladder (Layer::Ladder)
//   '.' or ' ' empty               anything else: a marker whose tile is remembered (and left empty)
// World units: tile (0, 0) is the bottom-left tile, with its bottom-left corner at (0, 0).
#include <map>
#include <string>
#include <vector>

#include "kinematics/Actor.h"
#include "level/CollisionLayers.h"
#include "platform/Collider.h"
#include "platform/Scene.h"

namespace ledge::test {

struct AsciiLevel {
    float tile = 16.0f;
    int width = 0;
    int height = 0;
    TilemapCollider* solid = nullptr;
    TilemapCollider* oneway = nullptr;
    TilemapCollider* ladder = nullptr;
    std::map<char, std::vector<Vec2>> markers; // bottom-left corners of marker tiles, in reading order

    // Bottom-left corner of marker `c` (the index-th one in reading order).
    Vec2 marker(char c, int index = 0) const;
    // A point standing on the floor of a marker tile: its bottom edge, horizontally centred.
    Vec2 feet(char c, int index = 0) const;
};

AsciiLevel buildAsciiLevel(Scene& scene, const std::vector<std::string>& rows, float tile = 16.0f);

constexpr LayerMask kSolid = layerBit(Layer::Solid);
constexpr LayerMask kOneWay = layerBit(Layer::OneWay);
constexpr LayerMask kLadder = layerBit(Layer::Ladder);

// An object with a box collider of `size` centred on `center`, on `layer`.
GameObject& addBox(Scene& scene, Vec2 center, Vec2 size, int layer = Layer::Solid, std::string name = "box");

// An actor of type T with a box collider of `size` whose bottom edge centre is at `feet`, using the
// standard layer sets of the ASCII levels. Creation runs at once.
template <class T = Actor>
T& addActor(Scene& scene, Vec2 feet, Vec2 size, std::string name = "actor", int layer = Layer::Default) {
    GameObject& o = scene.createObject(std::move(name));
    o.layer = layer;
    o.setPosition(Vec2{feet.x, feet.y + size.y * 0.5f});
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    T& actor = o.template addComponent<T>();
    actor.solid_layer = kSolid;
    actor.oneway_layer = kOneWay;
    actor.ladder_layer = kLadder;
    scene.runCreation();
    return actor;
}

// Steps the scene n frames.
void stepFrames(Scene& scene, int n);

} // namespace ledge::test
