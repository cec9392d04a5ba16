// Reading level values and the table of every configurable component. Each table entry is built
// from a pointer to member, so the reader, the writer and the default come from one declaration.
#include "content/FieldRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "combat/Health.h"
#include "combat/HitBoxManager.h"
#include "combat/Projectile.h"
#include "combat/ProjectileSpawner.h"
#include "content/EventBinding.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "kinematics/Actor.h"
#include "kinematics/PushBlock.h"
#include "level/Checkpoint.h"
#include "level/Door.h"
#include "level/GameManager.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "level/Spike.h"
#include "level/Spring.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"
#include "player/AnimatorEvents.h"
#include "player/Player.h"
#include "presentation/OpenURLPallomir.h"
#include "presentation/OpenURLTovarel.h"
#include "presentation/Particle.h"
#include "presentation/PixelCameraController.h"
#include "presentation/ScreenFader.h"
#include "presentation/SpriteFlasher.h"
#include "presentation/UIHealthBar.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingBlock.h"
#include "solids/MovingPlatform.h"

namespace ledge::content {

std::string_view fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Bool: return "bool";
    case FieldType::Int: return "int";
    case FieldType::Float: return "float";
    case FieldType::Vec2: return "vector";
    case FieldType::Color: return "color";
    case FieldType::String: return "string";
    case FieldType::LayerSet: return "layer set";
    case FieldType::Layer: return "layer";
    case FieldType::Enum: return "enum";
    case FieldType::Object: return "object";
    case FieldType::Component: return "component reference";
    case FieldType::Events: return "event list";
    }
    return "?";
}

// ---- layer names --------------------------------------------------------------------------------

LayerNames::LayerNames() {
    names_ = {{"Default", ledge::Layer::Default}, {"Player", ledge::Layer::Default},       {"Enemy", ledge::Layer::Default},
              {"Solid", ledge::Layer::Solid},     {"OneWay", ledge::Layer::OneWay},         {"Ladder", ledge::Layer::Ladder},
              {"Bumper", ledge::Layer::Bumper},   {"MovingSolid", ledge::Layer::MovingSolid}, {"Trigger", ledge::Layer::Trigger}};
}

void LayerNames::set(std::string name, int layer) {
    for (auto& [n, l] : names_)
        if (n == name) {
            l = layer;
            return;
        }
    names_.emplace_back(std::move(name), layer);
}

std::optional<int> LayerNames::find(std::string_view name) const {
    for (const auto& [n, l] : names_)
        if (n == name) return l;
    return std::nullopt;
}

std::string LayerNames::nameOf(int layer) const {
    for (const auto& [n, l] : names_)
        if (l == layer) return n;
    return std::to_string(layer);
}

// ---- enums --------------------------------------------------------------------------------------

std::optional<std::int32_t> EnumDef::find(std::string_view value) const {
    for (const auto& [n, v] : values)
        if (n == value) return v;
    return std::nullopt;
}

const std::string* EnumDef::nameOf(std::int32_t value) const {
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const std::vector<EnumDef>& enumDefs() {
    static const std::vector<EnumDef> defs = {
        {"Facings", {{"Right", 1}, {"Left", -1}, {"None", 0}}},
        {"Spike.Directions", {{"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}}},
        {"HitBoxManager.hitBoxes", {{"AttackHitBox", 0}, {"clear", 1}}},
    };
    return defs;
}

const EnumDef* findEnum(std::string_view name) {
    for (const EnumDef& e : enumDefs())
        if (e.name == name) return &e;
    return nullptr;
}

// ---- text forms ---------------------------------------------------------------------------------

std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    out.append(s);
    out += '\'';
    return out;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <class T>
bool parseNumber(std::string_view text, T& out) {
    text = trim(text);
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseFloat(std::string_view text, float& out) {
    double d = 0;
    if (!parseNumber(text, d) || !std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = static_cast<float>(d);
    return true;
}

bool parseVec2(std::string_view text, Vec2& out) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return parseFloat(text.substr(0, comma), out.x) && parseFloat(text.substr(comma + 1), out.y);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColor(std::string_view text, ledge::Color& out) {
    text = trim(text);
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) return false;
    int bytes[4] = {255, 0, 0, 0};
    const std::size_t count = (text.size() - 1) / 2;
    for (std::size_t k = 0; k < count; ++k) {
        const int hi = hexDigit(text[1 + 2 * k]), lo = hexDigit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        bytes[count == 4 ? k : k + 1] = hi * 16 + lo;
    }
    out = {bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f, bytes[0] / 255.0f};
    return true;
}

std::string formatColor(const ledge::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.a), byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

std::string_view propertyTypeWord(PropertyType t) {
    switch (t) {
    case PropertyType::String: return "a string";
    case PropertyType::Int: return "an int";
    case PropertyType::Float: return "a float";
    case PropertyType::Bool: return "a bool";
    case PropertyType::Color: return "a color";
    case PropertyType::File: return "a file";
    case PropertyType::Object: return "an object";
    case PropertyType::Class: return "a class";
    }
    return "?";
}

std::string expected(const FieldDef& f, std::string_view got) {
    std::string what(fieldTypeName(f.type));
    if (f.type == FieldType::Enum) what = f.detail + " value";
    if (f.type == FieldType::Component) what = "object with a " + f.detail;
    return "expected " + what + ", got " + std::string(got);
}

std::optional<FieldValue> referTo(const FieldDef& f, GameObject* object, std::string& error) {
    FieldValue v;
    v.object = object;
    if (object && f.templateRef && !object->isTemplate) {
        error = "must refer to a template object (isTemplate), but '" + object->name + "' is not one";
        return std::nullopt;
    }
    return v;
}

} // namespace

std::string formatFloat(float value) {
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        float back = 0;
        if (parseFloat(buf, back) && back == value) break;
    }
    return buf;
}

std::string formatLayerSet(LayerMask mask, const LayerNames& names) {
    std::string out;
    for (int layer = 0; layer < ledge::Layer::Count; ++layer) {
        if (!(mask & layerBit(layer))) continue;
        if (!out.empty()) out += ',';
        out += names.nameOf(layer);
    }
    return out;
}

std::optional<int> parseLayer(std::string_view text, const LayerNames& names, std::string& error) {
    text = trim(text);
    int number = 0;
    if (parseNumber(text, number)) {
        if (number < 0 || number >= ledge::Layer::Count) {
            error = "layer number " + std::to_string(number) + " is out of range (0 to 31)";
            return std::nullopt;
        }
        return number;
    }
    if (auto n = names.find(text)) return *n;
    error = "unknown layer name " + inQuotes(text);
    return std::nullopt;
}

std::optional<LayerMask> parseLayerSet(std::string_view text, const LayerNames& names, std::string& error) {
    LayerMask mask = 0;
    while (!trim(text).empty()) {
        const std::size_t cut = text.find_first_of(",|");
        const std::string_view word = trim(text.substr(0, cut));
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        if (word.empty()) continue;
        auto layer = parseLayer(word, names, error);
        if (!layer) return std::nullopt;
        mask |= layerBit(*layer);
    }
    return mask;
}

// ---- reading values -----------------------------------------------------------------------------

std::optional<FieldValue> readFieldText(const FieldDef& f, std::string_view text, const ValueContext& ctx,
                                        std::string& error) {
    FieldValue v;
    const std::string got = inQuotes(text);
    if (trim(text).empty() && f.type != FieldType::String && f.type != FieldType::Events) {
        v.unset = true;
        return v;
    }
    switch (f.type) {
    case FieldType::Bool: {
        const std::string_view t = trim(text);
        if (t == "true") v.b = true;
        else if (t == "false") v.b = false;
        else return error = expected(f, got), std::nullopt;
        return v;
    }
    case FieldType::Int:
        if (!parseNumber(text, v.i)) return error = expected(f, got), std::nullopt;
        return v;
    case FieldType::Float:
        if (!parseFloat(text, v.f)) return error = expected(f, got), std::nullopt;
        return v;
    case FieldType::Vec2:
        if (!parseVec2(text, v.v)) return error = expected(f, got + " (write \"x,y\")"), std::nullopt;
        return v;
    case FieldType::Color:
        if (!parseColor(text, v.color)) return error = expected(f, got + " (write \"#AARRGGBB\")"), std::nullopt;
        return v;
    case FieldType::String: v.s = std::string(text); return v;
    case FieldType::LayerSet: {
        static const LayerNames defaults;
        auto mask = parseLayerSet(text, ctx.layers ? *ctx.layers : defaults, error);
        if (!mask) return std::nullopt;
        v.mask = *mask;
        return v;
    }
    case FieldType::Layer: {
        static const LayerNames defaults;
        auto layer = parseLayer(text, ctx.layers ? *ctx.layers : defaults, error);
        if (!layer) return std::nullopt;
        v.i = *layer;
        return v;
    }
    case FieldType::Enum: {
        const EnumDef* e = findEnum(f.detail);
        if (!e) return error = "unknown enum " + f.detail, std::nullopt;
        if (auto n = e->find(trim(text))) {
            v.i = *n;
            return v;
        }
        return error = expected(f, got), std::nullopt;
    }
    case FieldType::Object:
    case FieldType::Component: {
        const std::string_view name = trim(text);
        if (name == "none") return referTo(f, nullptr, error);
        std::string why;
        GameObject* o = ctx.objectByName ? ctx.objectByName(name, why) : nullptr;
        if (!o) return error = why.empty() ? "no object is called " + inQuotes(name) : why, std::nullopt;
        return referTo(f, o, error);
    }
    case FieldType::Events: {
        auto list = parseEventList(text, ctx, error);
        if (!list) return std::nullopt;
        v.events = std::move(*list);
        return v;
    }
    }
    return std::nullopt;
}

std::optional<FieldValue> readField(const FieldDef& f, const Property& p, const ValueContext& ctx,
                                    std::string& error) {
    // A string always goes through the text form: designers may type values by hand.
    if (p.type == PropertyType::String) return readFieldText(f, p.stringValue, ctx, error);
    FieldValue v;
    const std::string got(propertyTypeWord(p.type));
    switch (f.type) {
    case FieldType::Bool:
        if (p.type != PropertyType::Bool) break;
        v.b = p.boolValue;
        return v;
    case FieldType::Int:
    case FieldType::Enum:
    case FieldType::Layer:
        if (p.type == PropertyType::Float && p.floatValue == std::floor(p.floatValue) && std::fabs(p.floatValue) < 2.0e9) {
            v.i = static_cast<std::int32_t>(p.floatValue);
        } else if (p.type == PropertyType::Int) {
            v.i = p.intValue;
        } else {
            break;
        }
        if (f.type == FieldType::Enum) {
            const EnumDef* e = findEnum(f.detail);
            if (!e || !e->nameOf(v.i)) return error = expected(f, std::to_string(v.i)), std::nullopt;
        }
        if (f.type == FieldType::Layer && (v.i < 0 || v.i >= ledge::Layer::Count))
            return error = "layer number " + std::to_string(v.i) + " is out of range (0 to 31)", std::nullopt;
        return v;
    case FieldType::Float:
        if (p.type == PropertyType::Float) v.f = static_cast<float>(p.floatValue);
        else if (p.type == PropertyType::Int) v.f = static_cast<float>(p.intValue);
        else break;
        if (!std::isfinite(v.f)) return error = expected(f, "a number too large for a float"), std::nullopt;
        return v;
    case FieldType::Vec2: {
        if (p.type != PropertyType::Class) break;
        const Property* x = findProperty(p.members, "x");
        const Property* y = findProperty(p.members, "y");
        auto number = [](const Property* m, float& out) {
            if (!m) return true; // Tiled writes only changed members: a missing one is 0
            if (m->type == PropertyType::Float) out = static_cast<float>(m->floatValue);
            else if (m->type == PropertyType::Int) out = static_cast<float>(m->intValue);
            else return false;
            return std::isfinite(out);
        };
        if (!number(x, v.v.x) || !number(y, v.v.y)) return error = expected(f, "a class without numeric x and y"), std::nullopt;
        return v;
    }
    case FieldType::Color:
        if (p.type != PropertyType::Color) break;
        if (p.colorValue) {
            const Color& c = *p.colorValue;
            v.color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        } else {
            v.color = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        return v;
    case FieldType::String:
        if (p.type != PropertyType::File) break;
        v.s = p.stringValue;
        return v;
    case FieldType::LayerSet:
        if (p.type != PropertyType::Int) break;
        v.mask = static_cast<LayerMask>(p.intValue);
        return v;
    case FieldType::Object:
    case FieldType::Component: {
        if (p.type != PropertyType::Object) break;
        if (p.objectValue == 0) {
            v.unset = true;
            return v;
        }
        GameObject* o = ctx.objectById ? ctx.objectById(p.objectValue) : nullptr;
        if (!o) return error = "refers to object id " + std::to_string(p.objectValue) + ", which does not exist", std::nullopt;
        return referTo(f, o, error);
    }
    case FieldType::Events: break;
    }
    error = expected(f, got);
    return std::nullopt;
}

// ---- the table ----------------------------------------------------------------------------------

namespace {

const LayerNames& defaultLayerNames() {
    static const LayerNames names;
    return names;
}

template <class C>
C* as(Component* c) {
    return dynamic_cast<C*>(c);
}
template <class C>
const C* as(const Component* c) {
    return dynamic_cast<const C*>(c);
}

template <class T>
constexpr FieldType typeOf() {
    if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
    else if constexpr (std::is_same_v<T, std::int32_t>) return FieldType::Int;
    else if constexpr (std::is_same_v<T, float>) return FieldType::Float;
    else if constexpr (std::is_same_v<T, Vec2>) return FieldType::Vec2;
    else if constexpr (std::is_same_v<T, ledge::Color>) return FieldType::Color;
    else if constexpr (std::is_same_v<T, std::string>) return FieldType::String;
    else if constexpr (std::is_same_v<T, LayerMask>) return FieldType::LayerSet;
    else if constexpr (std::is_same_v<T, EventList>) return FieldType::Events;
    else if constexpr (std::is_same_v<T, Ref<GameObject>>) return FieldType::Object;
    else if constexpr (std::is_enum_v<T>) return FieldType::Enum;
    else static_assert(sizeof(T) == 0, "no field type for this member");
}

template <class T>
void assign(T& member, const FieldValue& v) {
    if constexpr (std::is_same_v<T, bool>) member = v.b;
    else if constexpr (std::is_same_v<T, std::int32_t>) member = v.i;
    else if constexpr (std::is_same_v<T, float>) member = v.f;
    else if constexpr (std::is_same_v<T, Vec2>) member = v.v;
    else if constexpr (std::is_same_v<T, ledge::Color>) member = v.color;
    else if constexpr (std::is_same_v<T, std::string>) member = v.s;
    else if constexpr (std::is_same_v<T, LayerMask>) member = v.mask;
    else if constexpr (std::is_same_v<T, EventList>) member = v.events;
    else if constexpr (std::is_same_v<T, Ref<GameObject>>) member.reset(v.object);
    else if constexpr (std::is_enum_v<T>) member = static_cast<T>(v.i);
}

template <class T>
std::string text(const T& member, const std::string& enumName) {
    if constexpr (std::is_same_v<T, bool>) return member ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::int32_t>) return std::to_string(member);
    else if constexpr (std::is_same_v<T, float>) return formatFloat(member);
    else if constexpr (std::is_same_v<T, Vec2>) return formatFloat(member.x) + "," + formatFloat(member.y);
    else if constexpr (std::is_same_v<T, ledge::Color>) return formatColor(member);
    else if constexpr (std::is_same_v<T, std::string>) return member;
    else if constexpr (std::is_same_v<T, LayerMask>) return formatLayerSet(member, defaultLayerNames());
    else if constexpr (std::is_enum_v<T>) {
        const EnumDef* e = findEnum(enumName);
        const std::string* n = e ? e->nameOf(static_cast<std::int32_t>(member)) : nullptr;
        return n ? *n : std::to_string(static_cast<std::int32_t>(member));
    } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
        // Only whether it is set matters to readers of the text (the required-reference check).
        const GameObject* o = member.get();
        return o ? (o->name.empty() ? std::string("#") : o->name) : std::string();
    } else return "";
}

// A plain field of component C.
template <class C, class T>
FieldDef field(std::string name, T C::*member, std::string description, std::string enumName = {}) {
    FieldDef f;
    f.name = std::move(name);
    f.type = typeOf<T>();
    f.detail = enumName;
    f.description = std::move(description);
    f.set = [member](GameObject&, Component* c, const FieldValue& v) -> std::string {
        C* target = as<C>(c);
        if (!target) return "internal: the field's component is missing";
        assign(target->*member, v);
        return "";
    };
    f.get = [member, enumName](const GameObject&, const Component* c) -> std::string {
        const C* target = as<C>(c);
        return target ? text(target->*member, enumName) : "";
    };
    return f;
}

template <class C, class T>
FieldDef requiredField(std::string name, T C::*member, std::string description) {
    FieldDef f = field(std::move(name), member, std::move(description));
    f.required = true;
    return f;
}

template <class C, class T>
FieldDef templateField(std::string name, T C::*member, std::string description) {
    FieldDef f = field(std::move(name), member, std::move(description));
    f.templateRef = true;
    return f;
}

// A reference to component T on the referenced object (or, failing that, one of its children).
template <class T, class C, class M>
FieldDef componentRef(std::string name, Ref<M> C::*member, std::string componentName, std::string description,
                      bool isRequired = true, bool isTemplate = false) {
    FieldDef f;
    f.name = std::move(name);
    f.type = FieldType::Component;
    f.detail = componentName;
    f.description = std::move(description);
    f.required = isRequired;
    f.templateRef = isTemplate;
    f.set = [member, componentName](GameObject&, Component* c, const FieldValue& v) -> std::string {
        C* target = as<C>(c);
        if (!target) return "internal: the field's component is missing";
        if (!v.object) {
            (target->*member).reset();
            return "";
        }
        T* found = v.object->getComponent<T>();
        if (!found)
            for (GameObject* child : v.object->children())
                if ((found = child->getComponentInChildren<T>())) break;
        if (!found) return "object '" + v.object->name + "' has no " + componentName;
        (target->*member).reset(found);
        return "";
    };
    f.get = [member](const GameObject&, const Component* c) -> std::string {
        const C* target = as<C>(c);
        const M* found = target ? (target->*member).get() : nullptr;
        return found ? "#" + found->gameObject().name : std::string();
    };
    return f;
}

FieldDef derived(FieldDef f) {
    f.derived = true;
    return f;
}

template <class C>
std::function<std::unique_ptr<Component>()> maker() {
    return [] { return std::make_unique<C>(); };
}

// The text form of a described field's value (references name their object; event lists read as "").
std::string describedText(const FieldRef& f) {
    FieldValue v;
    f.read(v);
    switch (f.type) {
    case FieldType::Bool: return v.b ? "true" : "false";
    case FieldType::Int: return std::to_string(v.i);
    case FieldType::Float: return formatFloat(v.f);
    case FieldType::Vec2: return formatFloat(v.v.x) + "," + formatFloat(v.v.y);
    case FieldType::Color: return formatColor(v.color);
    case FieldType::String: return v.s;
    case FieldType::LayerSet: return formatLayerSet(v.mask, defaultLayerNames());
    case FieldType::Layer: return defaultLayerNames().nameOf(v.i);
    case FieldType::Enum: {
        const char* n = f.options.values ? f.options.values->nameOf(v.i) : nullptr;
        return n ? std::string(n) : std::to_string(v.i);
    }
    // Only whether it is set matters to readers of the text (the required-reference check).
    case FieldType::Object: return v.object ? (v.object->name.empty() ? std::string("#") : v.object->name) : std::string();
    case FieldType::Component: return v.object ? "#" + v.object->name : std::string();
    case FieldType::Events: return "";
    }
    return "";
}

// The registry's entry for a component that describes itself: read from a default-constructed one.
template <class C>
ComponentDef described() {
    C sample;
    ComponentDef d{C::kTypeName, aboutOf(sample), {}, {}, maker<C>()};
    for (const FieldRef& r : fieldsOf(sample)) {
        FieldDef f;
        f.name = r.name;
        f.type = r.type;
        if (r.type == FieldType::Enum && r.options.values) f.detail = r.options.values->name;
        if (r.type == FieldType::Component) f.detail = r.componentType;
        f.description = r.help;
        f.required = r.options.required;
        f.templateRef = r.options.templateRef;
        f.derived = r.options.derived;
        const std::string name = f.name;
        f.set = [name](GameObject&, Component* c, const FieldValue& v) -> std::string {
            const auto field = c ? ledge::findField(*c, name) : std::nullopt;
            if (!field) return "internal: the field's component is missing";
            return field->write(v);
        };
        f.get = [name](const GameObject&, const Component* c) -> std::string {
            const auto field = c ? ledge::findField(const_cast<Component&>(*c), name) : std::nullopt;
            return field ? describedText(*field) : std::string();
        };
        d.fields.push_back(std::move(f));
    }
    for (const OperationInfo& o : operationsOf(sample)) {
        OperationDef op;
        op.name = o.name;
        op.arg = static_cast<OperationDef::Arg>(o.arg);
        if (o.values) op.enumName = o.values->name;
        op.description = o.help;
        d.operations.push_back(std::move(op));
    }
    return d;
}

OperationDef op(std::string name, std::string description) { return {std::move(name), OperationDef::Arg::None, {}, std::move(description)}; }
OperationDef opInt(std::string name, std::string description) { return {std::move(name), OperationDef::Arg::Int, {}, std::move(description)}; }
OperationDef opFloat(std::string name, std::string description) { return {std::move(name), OperationDef::Arg::Float, {}, std::move(description)}; }
OperationDef opEnum(std::string name, std::string enumName, std::string description) {
    return {std::move(name), OperationDef::Arg::Enum, std::move(enumName), std::move(description)};
}

// The layer sets and the push flag every actor shares.
template <class C>
void addActorFields(std::vector<FieldDef>& out) {
    out.push_back(field<C>("solid_layer", static_cast<LayerMask C::*>(&Actor::solid_layer), "layers that block movement"));
    out.push_back(field<C>("oneway_layer", static_cast<LayerMask C::*>(&Actor::oneway_layer), "layers of one-way platforms"));
    out.push_back(field<C>("ladder_layer", static_cast<LayerMask C::*>(&Actor::ladder_layer), "layers of ladder areas"));
    out.push_back(field<C>("canPushBlock", static_cast<bool C::*>(&Actor::canPushBlock), "horizontal movement may push push blocks"));
    out.push_back(componentRef<Collider>("myCollider", static_cast<Ref<Collider> C::*>(&Actor::myCollider), "Collider",
                                         "collider whose box every probe is built from (else the object's own)", false));
}

template <class C>
void addMovingSolidFields(std::vector<FieldDef>& out) {
    out.push_back(field<C>("Speed", static_cast<Vec2 C::*>(&MovingSolid::Speed), "Speed/Direction of the Movement, units per second"));
    out.push_back(requiredField<C>("SpriteHolder", static_cast<Ref<GameObject> C::*>(&MovingSolid::SpriteHolder), "Squash & Stretch: the object that carries the sprite"));
    out.push_back(field<C>("bumper_layer", static_cast<LayerMask C::*>(&MovingSolid::bumper_layer), "Bumper Layer: colliders that turn the solid back"));
    out.push_back(field<C>("entities_layer", static_cast<LayerMask C::*>(&MovingSolid::entities_layer), "layers searched for actors to carry and shove"));
    out.push_back(componentRef<Collider>("myCollider", static_cast<Ref<Collider> C::*>(&MovingSolid::myCollider), "Collider",
                                         "the box that moves and is probed (else the object's own)", false));
}

FieldDef objectField(std::string name, FieldType type, std::string description,
                     std::function<std::string(GameObject&, const FieldValue&)> set,
                     std::function<std::string(const GameObject&)> get) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.description = std::move(description);
    f.set = [set](GameObject& o, Component*, const FieldValue& v) { return set(o, v); };
    f.get = [get](const GameObject& o, const Component*) { return get(o); };
    return f;
}

std::vector<ComponentDef> buildTable() {
    std::vector<ComponentDef> t;

    {
        ComponentDef d{"GameObject", "the scene object itself", {}, {}, {}};
        d.fields.push_back(objectField(
            "layer", FieldType::Layer, "collision layer of the object's colliders",
            [](GameObject& o, const FieldValue& v) { o.layer = v.i; return std::string(); },
            [](const GameObject& o) { return defaultLayerNames().nameOf(o.layer); }));
        d.fields.push_back(objectField(
            "tag", FieldType::String, "tag of the object (\"Player\" marks the player)",
            [](GameObject& o, const FieldValue& v) { o.tag = v.s; return std::string(); },
            [](const GameObject& o) { return o.tag; }));
        d.fields.push_back(derived(objectField(
            "isTemplate", FieldType::Bool, "a pattern that is copied (particles, projectiles), never run itself",
            [](GameObject& o, const FieldValue& v) { o.isTemplate = v.b; return std::string(); },
            [](const GameObject& o) { return std::string(o.isTemplate ? "true" : "false"); })));
        d.fields.push_back(objectField(
            "active", FieldType::Bool, "whether the object starts active",
            [](GameObject& o, const FieldValue& v) { o.setActive(v.b); return std::string(); },
            [](const GameObject& o) { return std::string(o.activeSelf() ? "true" : "false"); }));
        d.operations = {op("Destroy", "destroys the object at the end of the frame"),
                        opFloat("DestroyAfter", "destroys the object after the given seconds"),
                        opInt("SetActive", "1 activates the object, 0 deactivates it")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"Player", "the actor the user controls", {}, {}, maker<Player>()};
        auto& f = d.fields;
        f.push_back(field("Gravity", &Player::Gravity, "downward acceleration in the air, units/s^2"));
        f.push_back(field("MaxFall", &Player::MaxFall, "terminal fall speed, units/s (negative)"));
        f.push_back(field("FastFall", &Player::FastFall, "kept for the level data; nothing reads it"));
        f.push_back(field("MaxRun", &Player::MaxRun, "top running speed, units/s"));
        f.push_back(field("RunAccel", &Player::RunAccel, "acceleration toward the input direction"));
        f.push_back(field("RunReduce", &Player::RunReduce, "deceleration above top speed and when stopping"));
        f.push_back(field("AirMult", &Player::AirMult, "factor on horizontal acceleration in the air"));
        f.push_back(field("JumpSpeed", &Player::JumpSpeed, "take-off speed of a jump and a wall jump"));
        f.push_back(field("JumpHBoost", &Player::JumpHBoost, "horizontal speed added per unit of input on a jump"));
        f.push_back(field("VariableJumpTime", &Player::VariableJumpTime, "how long holding jump keeps the take-off speed, s"));
        f.push_back(field("SpringJumpSpeed", &Player::SpringJumpSpeed, "take-off speed of a spring bounce"));
        f.push_back(field("SpringJumpVariableTime", &Player::SpringJumpVariableTime, "variable-jump time after a spring bounce, s"));
        f.push_back(field("WallJumpForceTime", &Player::WallJumpForceTime, "how long the input is forced after a wall jump, s"));
        f.push_back(field("WallJumpHSpeed", &Player::WallJumpHSpeed, "horizontal speed of a wall jump"));
        f.push_back(field("WallJumpCheckDist", &Player::WallJumpCheckDist, "extra reach of the wall-jump wall test, units"));
        f.push_back(field("WallSlideStartMax", &Player::WallSlideStartMax, "fall-speed limit at the start of a wall slide"));
        f.push_back(field("WallSlideTime", &Player::WallSlideTime, "seconds over which the wall-slide limit relaxes"));
        f.push_back(field("DashSpeed", &Player::DashSpeed, "speed along the dash direction, units/s"));
        f.push_back(field("EndDashSpeed", &Player::EndDashSpeed, "speed along the dash direction when the dash ends"));
        f.push_back(field("EndDashUpMult", &Player::EndDashUpMult, "factor on an upward end-of-dash speed"));
        f.push_back(field("DashTime", &Player::DashTime, "seconds the dash speed is held"));
        f.push_back(field("DashCooldown", &Player::DashCooldown, "seconds from a dash until the next is allowed"));
        f.push_back(field("clingTime", &Player::clingTime, "how long the player sticks to a wall it meets in the air, s"));
        f.push_back(field("JumpGraceTime", &Player::JumpGraceTime, "seconds after leaving the ground a jump is still allowed"));
        f.push_back(field("JumpBufferTime", &Player::JumpBufferTime, "seconds a jump press is remembered"));
        f.push_back(field("LadderClimbSpeed", &Player::LadderClimbSpeed, "climbing speed on ladders, units/s"));
        f.push_back(field("MeleeAttackDamage", &Player::MeleeAttackDamage, "damage of one melee hit"));
        f.push_back(field("MeleeAttackCooldownTime", &Player::MeleeAttackCooldownTime, "seconds between melee attacks"));
        f.push_back(field("BowAttackCooldownTime", &Player::BowAttackCooldownTime, "seconds between bow shots"));
        f.push_back(field("Facing", &Player::Facing, "the direction the player starts facing", "Facings"));
        f.push_back(field("RespawnTime", &Player::RespawnTime, "seconds of the glide back to the respawn point"));
        f.push_back(field("DuckingFrictionMultiplier", &Player::DuckingFrictionMultiplier, "factor on RunReduce while ducking"));
        f.push_back(requiredField("SpriteHolder", &Player::SpriteHolder, "the child object that carries the sprite"));
        f.push_back(templateField("DustParticle", &Player::DustParticle, "particle template of the jump dust"));
        f.push_back(templateField("DashDustParticle", &Player::DashDustParticle, "particle template of dash and wall-slide dust"));
        f.push_back(componentRef<BoxCollider>("myNormalCollider", &Player::myNormalCollider, "BoxCollider",
                                              "the standing box (the prefab's own 8 x 14 box by default)", false));
        f.push_back(componentRef<BoxCollider>("myDuckingCollider", &Player::myDuckingCollider, "BoxCollider",
                                              "the box while ducking (the prefab's own low box by default)", false));
        f.push_back(componentRef<Animator>("animator", &Player::animator, "Animator",
                                           "the animation the sprite step plays (the prefab's sprite by default)", false));
        addActorFields<Player>(f);
        d.operations = {op("Die", "kills the player: it glides back to the respawn point"), op("Jump", "a ground jump"),
                        op("SpringBounce", "a spring's throw upward"), op("UseRefillDash", "gives a cooling dash back")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"AnimatorEvents", "operations the player's animation clips call", {}, {}, maker<AnimatorEvents>()};
        d.operations = {op("PlayerBackToNormalState", "ends an attack"), op("Shake", "a short horizontal camera shake")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"PushBlock", "a crate the player pushes", {}, {}, maker<PushBlock>()};
        d.fields.push_back(field("Gravity", &PushBlock::Gravity, "downward acceleration, units/s^2"));
        d.fields.push_back(field("MaxFall", &PushBlock::MaxFall, "terminal fall speed, units/s (negative)"));
        addActorFields<PushBlock>(d.fields);
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"MovingPlatform", "geometry that travels and carries its riders", {}, {}, maker<MovingPlatform>()};
        addMovingSolidFields<MovingPlatform>(d.fields);
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"MovingBlock", "geometry that travels and shoves on all sides", {}, {}, maker<MovingBlock>()};
        addMovingSolidFields<MovingBlock>(d.fields);
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"FallingPlatform", "a platform that gives way after being stood on", {}, {}, maker<FallingPlatform>()};
        d.fields.push_back(field("isTriggered", &FallingPlatform::isTriggered, "already set off (never falls until reset)"));
        d.fields.push_back(field("timeBeforeFalling", &FallingPlatform::timeBeforeFalling, "seconds between the trigger and the fall"));
        d.fields.push_back(field("destroyAfterTime", &FallingPlatform::destroyAfterTime, "length of the fall sequence's last wait, s"));
        d.fields.push_back(componentRef<BoxCollider>("myCollider", &FallingPlatform::myCollider, "BoxCollider",
                                                     "the box the fall disables (else the object's own)", false));
        d.fields.push_back(componentRef<Animator>("myAnimator", &FallingPlatform::myAnimator, "Animator",
                                                  "plays \"Fall\" and \"Idle\" (else the object's own or a child's)", false));
        d.operations = {op("Start Falling", "starts the fall"), op("startFalling", "starts the fall"),
                        op("Reset Platform", "puts the platform back"), op("ResetPlatform", "puts the platform back")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"GameManager", "the level's manager: tile size, respawn point, level-flow events", {}, {}, maker<GameManager>()};
        d.fields.push_back(derived(field("TileSize", &GameManager::TileSize, "width and height of one tile (default: the map's)")));
        d.fields.push_back(requiredField("LevelSpawnPoint", &GameManager::LevelSpawnPoint, "where the player comes back after a death"));
        d.fields.push_back(field("OnPlayerDeadEvents", &GameManager::OnPlayerDeadEvents, "called when the player dies"));
        d.fields.push_back(field("OnPlayerRespawnEvents", &GameManager::OnPlayerRespawnEvents, "called when the player has respawned"));
        d.fields.push_back(field("NextLevelEvents", &GameManager::NextLevelEvents, "called when the player reaches a door"));
        d.operations = {op("PlayerDead", "logs and calls OnPlayerDeadEvents"), op("PlayerRespawn", "logs and calls OnPlayerRespawnEvents"),
                        op("NextLevel", "logs and calls NextLevelEvents"), op("ResetFallingPlatforms", "puts every falling platform back")};
        t.push_back(std::move(d));
    }
    t.push_back(described<Checkpoint>());
    t.push_back(described<Door>());
    {
        ComponentDef d{"Spike", "kills a player moving against its points", {}, {}, maker<Spike>()};
        d.fields.push_back(field("direction", &Spike::direction, "the side the points face", "Spike.Directions"));
        d.fields.push_back(componentRef<SpriteRenderer>("Sprite", &Spike::Sprite, "SpriteRenderer",
                                                        "the picture the set-up turns (else the object's own)", false));
        d.operations = {op("DelayedStart", "orients the spike"), opEnum("SetUp", "Spike.Directions", "orients the spike for a direction")};
        t.push_back(std::move(d));
    }
    t.push_back(described<Spring>());
    t.push_back(described<Refill>());
    t.push_back(described<HealthPotion>());
    t.push_back(described<Health>());
    {
        ComponentDef d{"HitBoxManager", "the melee hit box the attack animation switches", {}, {}, maker<HitBoxManager>()};
        d.fields.push_back(componentRef<PolygonCollider>("attack1", &HitBoxManager::attack1, "PolygonCollider", "object whose polygon is the attack shape"));
        d.fields.push_back(componentRef<Health>("owner", &HitBoxManager::owner, "Health", "the owner's health, never hit", false));
        d.operations = {opEnum("setHitBox", "HitBoxManager.hitBoxes", "switches the live area on (AttackHitBox) or off"),
                        op("ClearHitBox", "switches the live area off")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"Projectile", "a shot that flies and hurts what it meets", {}, {}, maker<Projectile>()};
        d.fields.push_back(field("Speed", &Projectile::Speed, "units per frame; the spawner mirrors x"));
        d.fields.push_back(field("DamageOnHit", &Projectile::DamageOnHit, "damage dealt to a target"));
        d.fields.push_back(field("solid_layer", &Projectile::solid_layer, "its highest layer stops the shot"));
        d.fields.push_back(field("OutOfBoundsMargin", &Projectile::OutOfBoundsMargin, "how far past the tiles a shot may fly"));
        d.operations = {op("DestroyMe", "removes the shot")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"ProjectileSpawner", "fires a projectile template on its animation's request", {}, {}, maker<ProjectileSpawner>()};
        d.fields.push_back(componentRef<Projectile>("projectile", &ProjectileSpawner::projectile, "Projectile", "template of the shot", true, true));
        d.fields.push_back(requiredField("gunBarrel", &ProjectileSpawner::gunBarrel, "where shots appear"));
        d.fields.push_back(componentRef<Health>("owner", &ProjectileSpawner::owner, "Health", "the shooter's health, never hit", false));
        d.operations = {op("InstantiateProjectile", "fires one shot")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"WallCrawlerEnemy", "an enemy that crawls round solid geometry", {}, {}, maker<WallCrawlerEnemy>()};
        auto& f = d.fields;
        f.push_back(field("DamageOnTouch", &WallCrawlerEnemy::DamageOnTouch, "damage of one touch to the player"));
        f.push_back(field("MaxRun", &WallCrawlerEnemy::MaxRun, "crawl speed, units/s"));
        f.push_back(field("RunAccel", &WallCrawlerEnemy::RunAccel, "approach rate of the crawl speed"));
        f.push_back(field("moveX", &WallCrawlerEnemy::moveX, "travel along a floor or ceiling: -1, 0, 1"));
        f.push_back(field("moveY", &WallCrawlerEnemy::moveY, "travel along a wall: -1 (down), 0, 1 (up)"));
        f.push_back(field("Facing", &WallCrawlerEnemy::Facing, "mirroring of the sprite", "Facings"));
        f.push_back(requiredField("SpriteHolder", &WallCrawlerEnemy::SpriteHolder, "the child object that carries the sprite"));
        f.push_back(componentRef<Animator>("animator", &WallCrawlerEnemy::animator, "Animator",
                                           "plays \"Normal\" and \"Death\" (the prefab's sprite by default)", false));
        addActorFields<WallCrawlerEnemy>(f);
        d.operations = {op("Die", "stops the crawler for good")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"WormEnemy", "an enemy that patrols platforms", {}, {}, maker<WormEnemy>()};
        auto& f = d.fields;
        f.push_back(field("DamageOnTouch", &WormEnemy::DamageOnTouch, "damage of one touch to the player"));
        f.push_back(field("Gravity", &WormEnemy::Gravity, "approach rate of the fall speed"));
        f.push_back(field("MaxFall", &WormEnemy::MaxFall, "terminal fall speed (negative)"));
        f.push_back(field("RunReduce", &WormEnemy::RunReduce, "approach rate of the walking speed"));
        f.push_back(field("MaxRun", &WormEnemy::MaxRun, "walking speed, units/s"));
        f.push_back(field("RunAccel", &WormEnemy::RunAccel, "kept for the level data; nothing reads it"));
        f.push_back(field("AirMult", &WormEnemy::AirMult, "kept for the level data; nothing reads it"));
        f.push_back(field("Facing", &WormEnemy::Facing, "mirroring of the sprite", "Facings"));
        f.push_back(requiredField("SpriteHolder", &WormEnemy::SpriteHolder, "the child object that carries the sprite"));
        f.push_back(componentRef<Animator>("animator", &WormEnemy::animator, "Animator",
                                           "plays \"Idle\", \"Run\" and \"Death\" (the prefab's sprite by default)", false));
        addActorFields<WormEnemy>(f);
        d.operations = {op("Die", "stops the worm for good")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"PixelCameraController", "the camera: damped follow and screen shakes", {}, {}, maker<PixelCameraController>()};
        auto& f = d.fields;
        f.push_back(field("m_Target", &PixelCameraController::m_Target, "followed object (empty: the object tagged Player)"));
        f.push_back(field("m_XOffset", &PixelCameraController::m_XOffset, "added to the target's x"));
        f.push_back(field("m_YOffset", &PixelCameraController::m_YOffset, "added to the target's y"));
        f.push_back(field("m_DampTime", &PixelCameraController::m_DampTime, "damping time, s (<= 0: at once)"));
        // The prefab keeps the view inside the map unless the level sets the bounds.
        f.push_back(derived(field("m_EnableBounds", &PixelCameraController::m_EnableBounds, "clamp the follow position to the bounds")));
        f.push_back(derived(field("m_MinY", &PixelCameraController::m_MinY, "lowest follow y")));
        f.push_back(derived(field("m_MaxY", &PixelCameraController::m_MaxY, "highest follow y")));
        f.push_back(derived(field("m_MinX", &PixelCameraController::m_MinX, "lowest follow x")));
        f.push_back(derived(field("m_MaxX", &PixelCameraController::m_MaxX, "highest follow x")));
        d.operations = {opFloat("Shake", "a random shake for the given seconds"), op("StopShake", "ends the shake")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"Particle", "an effect sprite copied from a template", {}, {}, maker<Particle>()};
        auto& f = d.fields;
        f.push_back(field("Speed", &Particle::Speed, "units per frame"));
        f.push_back(field("randomRangeXSpeed", &Particle::randomRangeXSpeed, "draw Speed.x from [-x, x] on activation"));
        f.push_back(field("randomRangeYSpeed", &Particle::randomRangeYSpeed, "draw Speed.y from [-y, y] on activation"));
        f.push_back(field("Life", &Particle::Life, "seconds to live (0 or less: forever)"));
        f.push_back(field("startingColor", &Particle::startingColor, "colour at the start of the life"));
        f.push_back(field("finalColor", &Particle::finalColor, "colour at the end of the life"));
        f.push_back(componentRef<SpriteRenderer>("spriteRenderer", &Particle::spriteRenderer, "SpriteRenderer",
                                                 "the sprite that fades (else the object's own)", false));
        d.operations = {op("DestroyMe", "removes the particle")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"ScreenFader", "fades a full-screen overlay to black and back", {}, {}, maker<ScreenFader>()};
        d.fields.push_back(field("fadeSpeed", &ScreenFader::fadeSpeed, "seconds per fade"));
        d.fields.push_back(componentRef<OverlayImage>("FadeImage", &ScreenFader::FadeImage, "OverlayImage", "the overlay that is faded"));
        d.operations = {op("FadeIn", "fades to black"), op("FadeOut", "fades back to clear")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"SpriteFlasher", "makes a sprite flash white", {}, {}, maker<SpriteFlasher>()};
        d.fields.push_back(componentRef<SpriteRenderer>("spriteRenderer", &SpriteFlasher::spriteRenderer, "SpriteRenderer", "the sprite that flashes"));
        d.operations = {op("FlashMe", "one flash")};
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"UIHealthBar", "the heart display", {}, {}, maker<UIHealthBar>()};
        d.fields.push_back(field("redHeart", &UIHealthBar::redHeart, "picture of a full heart"));
        d.fields.push_back(field("greyHeart", &UIHealthBar::greyHeart, "picture of an empty heart"));
        d.fields.push_back(componentRef<OverlayGroup>("myCG", &UIHealthBar::myCG, "OverlayGroup",
                                                      "the group whose opacity shows and hides the bar (else the object's own)", false));
        d.operations = {opInt("setHealthBar", "shows this many full hearts"), op("SetVisible", "shows the bar"),
                        op("SetInVisible", "hides the bar")};
        t.push_back(std::move(d));
    }
    for (const char* name : {"OpenURLTovarel", "OpenURLPallomir"}) {
        ComponentDef d{name, "opens a credit page in the hosting web page", {}, {}, {}};
        if (std::string_view(name) == "OpenURLTovarel") {
            d.make = maker<OpenURLTovarel>();
            d.fields.push_back(field("Url", static_cast<std::string OpenURLTovarel::*>(&CreditLink::Url), "the page to open (http or https)"));
        } else {
            d.make = maker<OpenURLPallomir>();
            d.fields.push_back(field("Url", static_cast<std::string OpenURLPallomir::*>(&CreditLink::Url), "the page to open (http or https)"));
        }
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"SpriteRenderer", "the picture drawn for an object", {}, {}, maker<SpriteRenderer>()};
        d.fields.push_back(field("image", &SpriteRenderer::image, "sprite sheet name"));
        d.fields.push_back(field("frame", &SpriteRenderer::frame, "picture index when no animator drives it"));
        d.fields.push_back(field("sortingOrder", &SpriteRenderer::sortingOrder, "draw order: higher over lower"));
        d.fields.push_back(field("color", &SpriteRenderer::color, "tint"));
        d.fields.push_back(derived(field("size", &SpriteRenderer::size, "drawn size, world units")));
        d.fields.push_back(field("visible", &SpriteRenderer::visible, "drawn at all"));
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"Animator", "plays the animation clips of a sprite", {}, {}, maker<Animator>()};
        d.fields.push_back(field("defaultState", &Animator::defaultState, "state played when nothing else was"));
        d.fields.push_back(field("speed", &Animator::speed, "playback speed factor"));
        t.push_back(std::move(d));
    }
    {
        ComponentDef d{"BoxCollider", "a collision box", {}, {}, maker<BoxCollider>()};
        d.fields.push_back(derived(field("size", &BoxCollider::size, "width and height (default: the drawn shape's)")));
        d.fields.push_back(derived(field("offset", static_cast<Vec2 BoxCollider::*>(&Collider::offset), "centre relative to the object")));
        t.push_back(std::move(d));
    }
    return t;
}

} // namespace

const FieldDef* ComponentDef::findField(std::string_view name) const {
    for (const FieldDef& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const OperationDef* ComponentDef::findOperation(std::string_view name) const {
    for (const OperationDef& o : operations)
        if (o.name == name) return &o;
    return nullptr;
}

const std::vector<ComponentDef>& componentDefs() {
    static const std::vector<ComponentDef> table = buildTable();
    return table;
}

const ComponentDef* findComponentDef(std::string_view type) {
    for (const ComponentDef& d : componentDefs())
        if (d.type == type) return &d;
    return nullptr;
}

} // namespace ledge::content
