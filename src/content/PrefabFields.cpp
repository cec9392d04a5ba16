/*
 * Learns what a map may set on a kind by building it once in a scratch scene and walking its
 * exposed components through the field registry. The scene goes away when prefabFields returns;
 * the result keeps texts and pointers to field definitions, none to the scratch objects.
 */
#include "content/PrefabFields.h"

#include "content/AnimationData.h"

#include <algorithm>

namespace ledge::content {

ScratchPrefabContext::ScratchPrefabContext()
    : scene_(std::make_unique<Scene>()), library_(std::make_unique<AnimationLibrary>(builtinAnimations())) {}

ScratchPrefabContext::~ScratchPrefabContext() = default;

// Makes a new object at each call, without looking for an earlier one of that name.
GameObject& ScratchPrefabContext::builtinTemplate(std::string_view name) {
    GameObject& o = scene_->createObject(std::string(name));
    o.isTemplate = true;
    return o;
}

std::shared_ptr<const AnimationSet> ScratchPrefabContext::animations(std::string_view animator) {
    return library_->find(animator);
}

// Accepts either spelling, and the first match wins. The pointer leads into p.defaults, so it
// lasts as long as p does.
const std::string* prefabDefaultText(const PrefabDef& p, const std::string& bare, const std::string& qualified) {
    for (const auto& [name, value] : p.defaults)
        if (name == bare || name == qualified) return &value;
    return nullptr;
}

std::vector<PrefabField> prefabFields(const PrefabDef& prefab) {
    ScratchPrefabContext ctx;
    // No size is set, so the builders treat it as a point and use their default boxes.
    Placement at;
    at.kind = prefab.name;
    const Built built = prefab.build(ctx, at);
    std::vector<PrefabField> out;
    // Bare names an earlier part has: a later part's field of the same name needs its type.
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < built.exposed.size(); ++i) {
        const Exposed& e = built.exposed[i];
        const ComponentDef* def = findComponentDef(e.type);
        if (!def) continue;
        for (const FieldDef& f : def->fields) {
            const std::string qualified = (e.as.empty() ? e.type : e.as) + "." + f.name;
            // If two parts both have a field "color", the first is listed as "color" and the later
            // one as "Type.color".
            const bool clash = std::find(taken.begin(), taken.end(), f.name) != taken.end();
            PrefabField field{e.as.empty() && !clash ? f.name : qualified, e.type, &f, {}, i};
            taken.push_back(f.name);
            const bool reference = f.type == FieldType::Object || f.type == FieldType::Component;
            field.derived = f.derived && !e.ownShape;
            field.setByPrefab = reference && !f.get(*e.object, e.component).empty();
            // The prefab's text goes before the built value, because the level builder writes it
            // over that value.
            if (const std::string* given = prefabDefaultText(prefab, f.name, qualified)) field.defaultText = *given;
            else if (!reference && f.type != FieldType::Events) field.defaultText = f.get(*e.object, e.component);
            // Comes last so that even a text from the prefab's defaults is dropped for a computed
            // field.
            if (field.derived) field.defaultText.clear();
            out.push_back(std::move(field));
        }
    }
    return out;
}

} // namespace ledge::content
