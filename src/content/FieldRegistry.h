#pragma once
// The registry of what level data may set: per component type, its tuning fields (name, type,
// default, a one-line description and how to write it) and the named operations that scene event
// lists and animation events may call. It reads each component's own description (describe(),
// Description.h); the level builder, the level check and the Tiled project export all read the
// registry, so a field a component describes is loadable, checked and offered to designers at once.
//
// Text forms of values (prefab defaults, string properties, the Tiled object types file):
//   Bool "true"/"false" · Int "12" · Float "0.5" · Vec2 "x,y" · Color "#AARRGGBB" or "#RRGGBB" ·
//   LayerSet "Solid,MovingSolid" (layer names or numbers; "" is the empty set) · Layer "Solid" or "8" ·
//   Enum a value name ("Right") · Object / Component a map object's name ("none" clears it) ·
//   Events the event list syntax of EventBinding.h ("" is the empty list).
// A value that says nothing leaves the prefab's own value in place: an object property holding 0
// (Tiled's "no object") and an empty text for any type but String, Events and LayerSet (a flags
// property with no flag ticked is ""). Tiled writes such values for untouched fields when it
// exports with every property resolved.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/TiledModel.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/EventList.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Vec2.h"

namespace ledge::content {

using FieldType = ledge::FieldType;

// The word used for a field type in messages and in the object types file.
std::string_view fieldTypeName(FieldType type);

// A name as messages quote it: 'name'.
std::string inQuotes(std::string_view s);

// Collision layer names of one map: the defaults (Layers.h, plus Player and Enemy on layer 0) and
// the map's own table (map properties "layer.<Name>" = number).
class LayerNames {
public:
    LayerNames();
    // Adds or renames; a later entry for the same name replaces the earlier number.
    void set(std::string name, int layer);
    std::optional<int> find(std::string_view name) const;
    // The first name given to `layer`, or its number as text.
    std::string nameOf(int layer) const;
    const std::vector<std::pair<std::string, int>>& all() const { return names_; }

private:
    std::vector<std::pair<std::string, int>> names_;
};

// A named set of integer values (Facings, Spike.Directions, ...).
struct EnumDef {
    std::string name;
    std::vector<std::pair<std::string, std::int32_t>> values;
    std::optional<std::int32_t> find(std::string_view value) const;
    const std::string* nameOf(std::int32_t value) const;
};
const std::vector<EnumDef>& enumDefs();
const EnumDef* findEnum(std::string_view name);

// A value read from level data, ready to be written into a field (Description.h).
using FieldValue = ledge::FieldValue;

// What reading a value may need from the level being built.
struct ValueContext {
    const LayerNames* layers = nullptr;
    // The scene object built for Tiled object `id`, or nullptr.
    std::function<GameObject*(std::uint32_t id)> objectById;
    // The object called `name` (unique among the map's objects), or nullptr with the reason in `why`.
    std::function<GameObject*(std::string_view name, std::string& why)> objectByName;
    GameObject* self = nullptr; // the object whose property is read ("self" in event lists)
};

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Int;
    std::string detail;      // Enum: the enum's name; Component: the referenced component class
    const ledge::EnumInfo* values = nullptr; // Enum: the names of the values
    std::string description; // one line, shown to designers
    bool required = false;   // a reference the component cannot do without (an empty one is reported)
    bool templateRef = false; // must point at a template object
    bool derived = false;     // the prefab computes it from the drawing or the map (a size, bounds)
    // Writes the value; returns an error message, or "" when it was written.
    std::function<std::string(GameObject& object, Component* component, const FieldValue& value)> set;
    // The field's current value in text form (references and event lists read as "").
    std::function<std::string(const GameObject& object, const Component* component)> get;
};

// A named operation callable through Component::call, with the kind of argument it takes.
struct OperationDef {
    std::string name;
    enum class Arg { None, Int, Float, Enum } arg = Arg::None;
    std::string enumName; // Arg::Enum
    const ledge::EnumInfo* values = nullptr; // Arg::Enum: the names of the values
    std::string description;
};

struct ComponentDef {
    std::string type; // class name as level data names it; "GameObject" is the object itself
    std::string description;
    std::vector<FieldDef> fields;
    std::vector<OperationDef> operations;
    // A default-constructed component, to read the defaults of its fields; empty for "GameObject".
    std::function<std::unique_ptr<Component>()> make;

    const FieldDef* findField(std::string_view name) const;
    const OperationDef* findOperation(std::string_view name) const;
};

// Every component type level data can configure, in a fixed order.
const std::vector<ComponentDef>& componentDefs();
const ComponentDef* findComponentDef(std::string_view type);

// Reads `property` as a value for `field`. Returns nullopt with a message ("expected a float, got a
// bool") when the property's type or value does not fit.
std::optional<FieldValue> readField(const FieldDef& field, const Property& property, const ValueContext& context,
                                    std::string& error);
// The same from the text form (prefab defaults, string properties).
std::optional<FieldValue> readFieldText(const FieldDef& field, std::string_view text, const ValueContext& context,
                                        std::string& error);

// Text forms used by the readers and by the project export.
std::string formatFloat(float value);
std::string formatVec2(Vec2 value); // "x,y"
std::string formatLayerSet(LayerMask mask, const LayerNames& names);
std::optional<LayerMask> parseLayerSet(std::string_view text, const LayerNames& names, std::string& error);
std::optional<int> parseLayer(std::string_view text, const LayerNames& names, std::string& error);

} // namespace ledge::content
