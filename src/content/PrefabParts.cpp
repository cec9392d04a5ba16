/*
 * Assembles the parts a prefab is made of and records which of them level data may configure. A
 * root object comes first, then a box and a sprite are attached to it, and pointers to the live
 * components go into Built::exposed, so a setting applied through that list changes the object
 * itself.
 */
#include "content/PrefabParts.h"

#include "content/SpriteManifest.h"
#include "platform/Animator.h"

namespace ledge::content {

// With a drawn size, center is already the middle of the box. Without one it is taken as the
// middle of the bottom edge: a 16x8 fallback at y 40 gets its centre at y 44.
Vec2 Placement::boxCenter(Vec2 fallback) const {
    if (hasSize()) return center;
    return {center.x, center.y + fallback.y * 0.5f};
}

GameObject& rootObject(PrefabContext& ctx, const Placement& at, std::string_view fallbackName, Vec2 position, int layer) {
    GameObject& o = ctx.scene().createObject(at.name.empty() ? std::string(fallbackName) : at.name);
    o.layer = layer;
    o.setPosition(position);
    if (at.rotation != 0.0f) o.setRotation(at.rotation);
    return o;
}

BoxCollider& addBox(GameObject& o, Vec2 size, bool trigger, Vec2 offset) {
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.offset = offset;
    box.isTrigger = trigger;
    return box;
}

namespace {

Vec2 spriteSize(std::string_view image, Vec2 box) {
    const render::sprites::SheetSpec* sheet = render::sprites::findSheet(image);
    if (!sheet || sheet->sliced) return box;
    return {static_cast<float>(sheet->frameWidth), static_cast<float>(sheet->frameHeight)};
}

} // namespace

SpriteRenderer& addSprite(GameObject& o, std::string image, Vec2 box) {
    SpriteRenderer& r = o.addComponent<SpriteRenderer>();
    // Look the size up before the move below, which leaves `image` unspecified.
    r.size = spriteSize(image, box);
    r.image = std::move(image);
    return r;
}

GameObject& addSpriteChild(PrefabContext& ctx, GameObject& parent, std::string image, Vec2 box,
                           std::string_view animator, std::string defaultState) {
    GameObject& sprite = ctx.scene().createObject("Sprite", &parent);
    sprite.layer = parent.layer;
    // Works together with the bottom-middle pivot: an 8 high box puts the child at y -4, and the
    // picture grows upward from there.
    sprite.setLocalPosition(Vec3(0.0f, -box.y * 0.5f, 0.0f));
    SpriteRenderer& r = addSprite(sprite, std::move(image), box);
    r.pivot = {0.5f, 0.0f};
    if (!animator.empty()) {
        Animator& a = sprite.addComponent<Animator>();
        a.clips = ctx.animations(animator);
        a.defaultState = std::move(defaultState);
    }
    return sprite;
}

void expose(Built& built, Component& component) {
    built.exposed.push_back({component.typeName(), &component.gameObject(), &component, {}, false});
}

void exposeBox(Built& built, BoxCollider& box, std::string as, bool ownShape) {
    built.exposed.push_back({box.typeName(), &box.gameObject(), &box, std::move(as), ownShape});
}

// The null component marks an entry that stands for the object and not for one of its components.
void exposeObject(Built& built) { built.exposed.push_back({"GameObject", built.root, nullptr, {}, false}); }

} // namespace ledge::content
