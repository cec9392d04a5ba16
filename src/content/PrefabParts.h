#pragma once
// Building blocks the prefab functions share.
#include <string>
#include <string_view>

#include "content/Prefab.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"

namespace ledge::content {

// The root object of a prefab: named after the Tiled object (or `fallbackName`), at `position`,
// turned by the drawn rotation, on `layer`.
GameObject& rootObject(PrefabContext& ctx, const Placement& at, std::string_view fallbackName, Vec2 position, int layer);

BoxCollider& addBox(GameObject& o, Vec2 size, bool trigger, Vec2 offset = {});

// A sprite of sheet `image` on `o` itself, centred on the object. Its size is the sheet's frame
// size, or `box` for sheets drawn at any size (sliced) and for images that are no built-in sheet.
SpriteRenderer& addSprite(GameObject& o, std::string image, Vec2 box);

// A child "Sprite" whose picture stands on the bottom edge of the parent's `box` (the sheets'
// pictures stand on their frame's bottom row), with an Animator playing the clips of `animator`
// (starting in `defaultState`) when `animator` is not empty.
GameObject& addSpriteChild(PrefabContext& ctx, GameObject& parent, std::string image, Vec2 box,
                           std::string_view animator = {}, std::string defaultState = {});

// Appends `component` to what level data may configure, under its registry name.
void expose(Built& built, Component& component);
// Appends a box under the property name `as` ("collider": collider.size, collider.offset).
// `ownShape`: its size is the prefab's own, not the drawn shape's.
void exposeBox(Built& built, BoxCollider& box, std::string as = "collider", bool ownShape = false);
// Appends the root object itself ("GameObject": layer, tag, isTemplate, active).
void exposeObject(Built& built);

} // namespace ledge::content
