#pragma once
// The fields a map may set on an object of one class, as its properties name them: a field's bare
// name, or "Component.field" when an earlier component of the object has a field of that name (the
// loader searches the components in the same order), or "collider.size" for a part the prefab
// names itself (its boxes). Each comes with the prefab's default.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/FieldRegistry.h"
#include "content/Prefab.h"

namespace ledge::content {

struct AnimationLibrary;

struct PrefabField {
    std::string property;  // the map property that sets it
    std::string component; // the registry's component type
    const FieldDef* field = nullptr;
    std::string defaultText; // the prefab's value in the registry's text form ("" for references,
                             // event lists and values the prefab computes from the map)
    std::size_t part = 0;    // the index of its component in the prefab's exposed list
    bool derived = false;    // the prefab computes it from the drawing or the map
    bool setByPrefab = false; // a reference the prefab aims itself (its sprite, colliders)
};

// Builds the prefab once in a scratch scene to read its components and their values.
std::vector<PrefabField> prefabFields(const PrefabDef& prefab);

// A scene to build prefabs in outside any level, to read what they are made of: 16-unit tiles,
// a 320 × 180 world, the built-in animations, no player.
class ScratchPrefabContext final : public PrefabContext {
public:
    ScratchPrefabContext();
    ~ScratchPrefabContext() override;
    Scene& scene() override { return *scene_; }
    GameObject& builtinTemplate(std::string_view name) override;
    std::shared_ptr<const AnimationSet> animations(std::string_view animator) override;
    Vec2 tileSize() const override { return {16.0f, 16.0f}; }
    Vec2 worldSize() const override { return {320.0f, 180.0f}; }
    GameObject* player() override { return nullptr; }

private:
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<AnimationLibrary> library_;
};

// The prefab's own default text for a field named bare or Component.field, or nullptr.
const std::string* prefabDefaultText(const PrefabDef& prefab, const std::string& bare, const std::string& qualified);

} // namespace ledge::content
