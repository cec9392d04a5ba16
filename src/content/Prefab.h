#pragma once
// Prefabs: one plain function per kind of object a map may place (the object's Tiled class names
// the kind). A prefab builds the object, its children and its components with the values that make
// it play; the level builder then writes the prefab's default values and the map's properties
// through the field registry, and last calls the prefab's finishing step, if it has one.
//
// Where an object goes: a drawn rectangle (or tile object, ellipse, polygon) is the object's box
// and its centre is the object's position; a point is the bottom centre of the kind's default box
// (its feet), so characters and pickups stand on the floor the point is on. Kinds that differ say
// so in their `placement` text (the player's box is its own, its bottom on the drawn feet;
// checkpoint spawn points and SpawnPoint objects mark where the player's feet go). A map may set
// any kind's box (collider.size, collider.offset); only the player is placed again for it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge::content {

// Where and how an object was drawn, in world units with y up.
struct Placement {
    std::uint32_t id = 0; // Tiled object id (0 for objects the builder adds)
    std::string name;     // Tiled name; may be empty
    std::string kind;     // the prefab's name
    Vec2 center;          // centre of the drawn shape; a point object's point
    Vec2 size;            // width and height of the drawn shape; (0, 0) for a point
    float rotation = 0;   // degrees, counter-clockwise
    std::vector<Vec2> polygon; // polygon or polyline points relative to `center`, y up (when drawn)

    bool hasSize() const { return size.x > 0.0f && size.y > 0.0f; }
    // The drawn size, or `fallback` for a point.
    Vec2 sizeOr(Vec2 fallback) const { return hasSize() ? size : fallback; }
    // Centre of a box of the drawn size (or `fallback` for a point, standing on the point).
    Vec2 boxCenter(Vec2 fallback) const;
    // Bottom centre of the drawn shape; the point itself for a point.
    Vec2 feet() const { return {center.x, center.y - size.y * 0.5f}; }
};

// What a prefab may ask of the level being built.
class PrefabContext {
public:
    virtual ~PrefabContext() = default;
    virtual Scene& scene() = 0;
    // A built-in template object ("dust", "dash_dust", "arrow"), made on first use.
    virtual GameObject& builtinTemplate(std::string_view name) = 0;
    virtual std::shared_ptr<const AnimationSet> animations(std::string_view animator) = 0;
    virtual Vec2 tileSize() const = 0;
    virtual Vec2 worldSize() const = 0;
    // The first object tagged "Player" built so far, or nullptr.
    virtual GameObject* player() = 0;
};

// A component that level data may configure, and the object it sits on.
struct Exposed {
    std::string type; // registry name ("Player", "SpriteRenderer", "GameObject")
    GameObject* object = nullptr;
    Component* component = nullptr; // nullptr for "GameObject"
    // The name a property gives it when not its type: "collider" makes "collider.size". A part
    // with such a name is always listed by it (two boxes of one object stay apart).
    std::string as;
    // Its shape is the prefab's own, not taken from the drawing: fields described as computed from
    // the drawing (a box's size) have a real default here.
    bool ownShape = false;
};

struct Built {
    GameObject* root = nullptr;
    std::vector<Exposed> exposed; // searched in order for a property's field; "GameObject" comes last
};

struct PrefabDef {
    std::string name;        // the Tiled class/type that selects it
    std::string description; // one line for designers
    std::string placement;   // what the drawn position and size mean
    Built (*build)(PrefabContext&, const Placement&) = nullptr;
    // After the level's values are written (optional): places what depends on them.
    void (*finish)(PrefabContext&, const Placement&, Built&) = nullptr;
    // The prefab's own defaults, in the registry's text form, written before the map's values.
    std::vector<std::pair<std::string, std::string>> defaults;
    bool alwaysTemplate = false; // the kind is a pattern for copies (particles, projectiles)
};

// Every prefab, in a fixed order.
const std::vector<PrefabDef>& prefabDefs();
const PrefabDef* findPrefab(std::string_view name);

// The player's default boxes (a map may set others: collider.size, duckCollider.offset, ...). The
// standing box is chosen so that a ledge pull-up (a fixed (10, 16) move) ends exactly on the ledge:
// 8 wide, 14 tall, its centre 2 units below the object's position; the ducking box shares its
// bottom edge. The player stands with the bottom of its standing box on its feet, so its position
// is feetToCenter() above them: kPlayerFeetToCenter with the default box.
inline constexpr Vec2 kPlayerBoxSize{8.0f, 14.0f};
inline constexpr Vec2 kPlayerBoxOffset{0.0f, -2.0f};
inline constexpr Vec2 kPlayerDuckBoxSize{8.0f, 8.0f};
inline constexpr Vec2 kPlayerDuckBoxOffset{0.0f, -5.0f};
constexpr float feetToCenter(Vec2 boxSize, Vec2 boxOffset) { return boxSize.y * 0.5f - boxOffset.y; }
inline constexpr float kPlayerFeetToCenter = feetToCenter(kPlayerBoxSize, kPlayerBoxOffset);

// Where a player object's feet are, from its standing box; and the player placed again with the
// bottom of its standing box on `feet`, its picture on that bottom and its swing as tall as the
// box (after a change of the box, so that the player keeps standing where it stood).
Vec2 playerFeet(const GameObject& player);
// How far above its feet the player's position is, from its own standing box (the default box's
// kPlayerFeetToCenter when there is no player or no box of its own).
float playerFeetToCenter(const GameObject* player);
void standPlayerOnFeet(GameObject& player, Vec2 feet);

} // namespace ledge::content
