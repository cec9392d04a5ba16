#pragma once
// The fields a map may set on an object of one class, as its properties name them: a field's bare
// name, or "Component.field" when an earlier component of the object has a field of that name (the
// loader searches the components in the same order). Each comes with the prefab's default.
#include <string>
#include <vector>

#include "content/FieldRegistry.h"
#include "content/Prefab.h"

namespace ledge::content {

struct PrefabField {
    std::string property;  // the map property that sets it
    std::string component; // the registry's component type
    const FieldDef* field = nullptr;
    std::string defaultText; // the prefab's value in the registry's text form ("" for references,
                             // event lists and values the prefab computes from the map)
};

// Builds the prefab once in a scratch scene to read its components and their values.
std::vector<PrefabField> prefabFields(const PrefabDef& prefab);

} // namespace ledge::content
