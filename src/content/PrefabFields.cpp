#include "content/PrefabFields.h"

#include "content/AnimationData.h"

#include <algorithm>

namespace ledge::content {
namespace {

class ScratchContext final : public PrefabContext {
public:
    Scene& scene() override { return scene_; }
    GameObject& builtinTemplate(std::string_view name) override {
        GameObject& o = scene_.createObject(std::string(name));
        o.isTemplate = true;
        return o;
    }
    std::shared_ptr<const AnimationSet> animations(std::string_view animator) override { return library_.find(animator); }
    Vec2 tileSize() const override { return {16.0f, 16.0f}; }
    Vec2 worldSize() const override { return {320.0f, 180.0f}; }
    GameObject* player() override { return nullptr; }

private:
    Scene scene_;
    AnimationLibrary library_ = builtinAnimations();
};

const std::string* givenDefault(const PrefabDef& p, const std::string& bare, const std::string& qualified) {
    for (const auto& [name, value] : p.defaults)
        if (name == bare || name == qualified) return &value;
    return nullptr;
}

} // namespace

std::vector<PrefabField> prefabFields(const PrefabDef& prefab) {
    ScratchContext ctx;
    Placement at;
    at.kind = prefab.name;
    const Built built = prefab.build(ctx, at);
    std::vector<PrefabField> out;
    std::vector<std::string> taken;
    for (const Exposed& e : built.exposed) {
        const ComponentDef* def = findComponentDef(e.type);
        if (!def) continue;
        for (const FieldDef& f : def->fields) {
            const std::string qualified = e.type + "." + f.name;
            const bool clash = std::find(taken.begin(), taken.end(), f.name) != taken.end();
            PrefabField field{clash ? qualified : f.name, e.type, &f, {}};
            taken.push_back(field.property);
            const bool reference = f.type == FieldType::Object || f.type == FieldType::Component;
            if (const std::string* given = givenDefault(prefab, f.name, qualified)) field.defaultText = *given;
            else if (!reference && f.type != FieldType::Events) field.defaultText = f.get(*e.object, e.component);
            if (f.derived) field.defaultText.clear();
            out.push_back(std::move(field));
        }
    }
    return out;
}

} // namespace ledge::content
