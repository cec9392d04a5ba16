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
#include "level/CollisionLayers.h"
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
#include "presentation/CreditLink.h"
#include "presentation/Particle.h"
#include "presentation/PixelCameraController.h"
#include "presentation/ScreenFader.h"
#include "presentation/SpriteFlasher.h"
#include "presentation/UIHealthBar.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingBlock.h"
#include "solids/MovingPlatform.h"

namespace ledge::content {

// These words go into messages such as "expected layer set, got a float", so they are meant for
// people and are not parsed back.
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
    // Order matters: nameOf returns the first name of a layer, so the default layer is written as
    // "Default", although "Player" and "Enemy" read as that layer too.
    names_ = {{"Default", ledge::Layer::Default}, {"Player", ledge::Layer::Default},       {"Enemy", ledge::Layer::Default},
              {"Solid", ledge::Layer::Solid},     {"OneWay", ledge::Layer::OneWay},         {"Ladder", ledge::Layer::Ladder},
              {"Bumper", ledge::Layer::Bumper},   {"MovingSolid", ledge::Layer::MovingSolid}, {"Trigger", ledge::Layer::Trigger}};
}

// A known name is moved to the new layer in place; a new one goes to the end, so it does not
// displace the name nameOf already gives for that layer.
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
    // A layer without a name is written as its number, which parseLayer reads back.
    return std::to_string(layer);
}

// ---- enums --------------------------------------------------------------------------------------

std::optional<std::int32_t> EnumDef::find(std::string_view value) const {
    for (const auto& [n, v] : values)
        if (n == value) return v;
    return std::nullopt;
}

// The pointer leads into this definition and lives as long as it does; null means no value has
// that number. If two names share a number, the first is given.
const std::string* EnumDef::nameOf(std::int32_t value) const {
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const std::vector<EnumDef>& enumDefs() {
    // Every enumeration a described field or operation names, in the order the table first names it.
    static const std::vector<EnumDef> defs = [] {
        // The list is derived from the component table, so a new enumeration appears here as soon
        // as a listed component describes a field or operation with it.
        std::vector<EnumDef> out;
        auto add = [&out](const ledge::EnumInfo* e) {
            if (!e) return;
            // Several fields may use the same enumeration; it is entered once, by name.
            for (const EnumDef& d : out)
                if (d.name == e->name) return;
            EnumDef d{e->name, {}};
            for (const auto& [n, v] : e->values) d.values.emplace_back(n, v);
            out.push_back(std::move(d));
        };
        for (const ComponentDef& c : componentDefs()) {
            for (const FieldDef& f : c.fields) add(f.values);
            for (const OperationDef& o : c.operations) add(o.values);
        }
        return out;
    }();
    return defs;
}

// The result points into a static list that is not changed after it is built, so callers may keep
// it. Null means the name is unknown.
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

// Strips spaces and tabs only; a line break stays and makes a number or color unreadable.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Succeeds only if the number fills the whole trimmed text, so "12px" fails. In that case out may
// already hold 12, and callers must not use it after false.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    text = trim(text);
    if (text.empty()) return false;
    // from_chars does not take a leading '+', so it is removed to let "+5" read as 5.
    if (text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseFloat(std::string_view text, float& out) {
    double d = 0;
    // Reading as double first lets the range be checked before the cast. The bound lies just under
    // the largest float, about 3.4e38, and the finite test refuses "inf" and "nan".
    if (!parseNumber(text, d) || !std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = static_cast<float>(d);
    return true;
}

// Splits at the first comma, and each half is trimmed by parseNumber: "1.5, -2" gives x 1.5 and y
// -2. "1,2,3" fails because the second half "2,3" is no number. x may be set even when y fails.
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

// Takes "#RRGGBB" or Tiled's "#AARRGGBB", with alpha in front.
bool parseColor(std::string_view text, ledge::Color& out) {
    text = trim(text);
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) return false;
    // Held in the order alpha, red, green, blue; alpha starts at 255, so the short form is opaque.
    int bytes[4] = {255, 0, 0, 0};
    const std::size_t count = (text.size() - 1) / 2;
    for (std::size_t k = 0; k < count; ++k) {
        const int hi = hexDigit(text[1 + 2 * k]), lo = hexDigit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        // With three pairs everything shifts by one past alpha. "#80ff0000" fills 128, 255, 0, 0,
        // which becomes red 1 with alpha of about 0.5.
        bytes[count == 4 ? k : k + 1] = hi * 16 + lo;
    }
    out = {bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f, bytes[0] / 255.0f};
    return true;
}

std::string formatColor(const ledge::Color& c) {
    // Channels outside 0 to 1 are clamped so that each fits two hex digits, and rounding makes a
    // byte read by parseColor come out unchanged. 0.5 becomes 127.5, rounded to 128, written 80.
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

// For enums and component references the general type word says too little, so the enumeration's
// or component's name from detail is used instead.
std::string expected(const FieldDef& f, std::string_view got) {
    std::string what(fieldTypeName(f.type));
    if (f.type == FieldType::Enum) what = f.detail + " value";
    if (f.type == FieldType::Component) what = "object with a " + f.detail;
    return "expected " + what + ", got " + std::string(got);
}

// Common end of all object references. A null object is a valid value here, an explicit "no
// object", and unset stays false. Only a real object is held to the template rule.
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
    // Looks for the fewest digits that read back as the same float: 0.1 stops at one digit, and
    // 100 becomes "1e+02", which parseFloat accepts. Nine significant digits are enough for every
    // finite float; a value parseFloat refuses ends up printed with nine.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        float back = 0;
        if (parseFloat(buf, back) && back == value) break;
    }
    return buf;
}

std::string formatVec2(Vec2 value) { return formatFloat(value.x) + "," + formatFloat(value.y); }

// Names come in rising layer order whatever order they were typed in. An empty mask gives an empty
// text, which readFieldText takes back as the empty set.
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
    // A number is tried before a name, so a layer whose name is all digits cannot be reached by
    // that name.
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

// Words may be separated by ',' or '|', and empty ones are skipped, so "Solid,,OneWay" is fine.
// Repeated layers change nothing, and blank text is the valid set 0. One unknown word fails the
// whole set.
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
    // Blank says nothing, except where it is a value: an empty text or event list, and the empty
    // layer set (what Tiled writes for a flags property with no flag ticked).
    const bool blankIsValue = f.type == FieldType::String || f.type == FieldType::Events || f.type == FieldType::LayerSet;
    if (trim(text).empty() && !blankIsValue) {
        // unset is a success without a value, distinct from nullopt, which means an error.
        v.unset = true;
        return v;
    }
    switch (f.type) {
    case FieldType::Bool: {
        // Only the lower-case words count; "1" or "True" is an error. The comma in the return
        // below first stores the message in error, then returns nullopt, a form used throughout
        // both readers.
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
    // The text is kept as typed, including blanks at its ends.
    case FieldType::String: v.s = std::string(text); return v;
    case FieldType::LayerSet: {
        // The built-in names stand in when the context brings no layer names of its own.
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
        // Only value names are accepted here; a number typed into a string property is refused,
        // while readField takes one from an int property.
        if (auto n = e->find(trim(text))) {
            v.i = *n;
            return v;
        }
        return error = expected(f, got), std::nullopt;
    }
    case FieldType::Object:
    case FieldType::Component: {
        const std::string_view name = trim(text);
        // "none" sets the reference to null on purpose, whereas blank text leaves it unset. An
        // object called "none" can therefore not be named here.
        if (name == "none") return referTo(f, nullptr, error);
        std::string why;
        GameObject* o = ctx.objectByName ? ctx.objectByName(name, why) : nullptr;
        if (!o) return error = why.empty() ? "no object is called " + inQuotes(name) : why, std::nullopt;
        return referTo(f, o, error);
    }
    case FieldType::Events: {
        // Binding can change the level: a target of an object operation may gain an ObjectCommands
        // component.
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
    // From here on the property has a type of its own. A case that cannot use that type breaks out
    // of the switch to the shared "expected ..., got ..." message at the end.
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
        // A float counts as a whole number if it has no fraction: 3.0 gives 3, while 2.5 is
        // refused. The 2.0e9 bound keeps the cast inside 32 bits.
        if (p.type == PropertyType::Float && p.floatValue == std::floor(p.floatValue) && std::fabs(p.floatValue) < 2.0e9) {
            v.i = static_cast<std::int32_t>(p.floatValue);
        } else if (p.type == PropertyType::Int) {
            v.i = p.intValue;
        } else {
            break;
        }
        if (f.type == FieldType::Enum) {
            // The number must belong to one of the enumeration's values, so a component is not
            // handed a value it has no name for.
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
        // Stops a double beyond the range of float, such as 1e39, from reaching the component as
        // infinity.
        if (!std::isfinite(v.f)) return error = expected(f, "a number too large for a float"), std::nullopt;
        return v;
    case FieldType::Vec2: {
        // A vector arrives as a class property with members x and y; the text form "x,y" was
        // already handled by readFieldText.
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
        // The property stores channels as bytes from 0 to 255, while the component uses 0 to 1. A
        // color property without a value becomes fully transparent black.
        if (p.colorValue) {
            const Color& c = *p.colorValue;
            v.color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        } else {
            v.color = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        return v;
    case FieldType::String:
        // Plain strings were dealt with at the top, so a file property is the one other type a
        // string field takes.
        if (p.type != PropertyType::File) break;
        v.s = p.stringValue;
        return v;
    case FieldType::LayerSet:
        if (p.type != PropertyType::Int) break;
        // An int is taken as the bits of the set, not as a layer number.
        v.mask = static_cast<LayerMask>(p.intValue);
        return v;
    case FieldType::Object:
    case FieldType::Component: {
        if (p.type != PropertyType::Object) break;
        // Id 0 means that no object was chosen, so the field stays unset, unlike the text "none",
        // which clears it.
        if (p.objectValue == 0) {
            v.unset = true;
            return v;
        }
        GameObject* o = ctx.objectById ? ctx.objectById(p.objectValue) : nullptr;
        if (!o) return error = "refers to object id " + std::to_string(p.objectValue) + ", which does not exist", std::nullopt;
        return referTo(f, o, error);
    }
    // Event lists exist only as text, so a property of another type is an error.
    case FieldType::Events: break;
    }
    error = expected(f, got);
    return std::nullopt;
}

// ---- the table ----------------------------------------------------------------------------------

namespace {

// The table has no map at hand, so its layer defaults are shown with the built-in names.
const LayerNames& defaultLayerNames() {
    static const LayerNames names;
    return names;
}

// Gives a factory that returns a new default-constructed component, owned by the caller, on each
// call.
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
    case FieldType::Vec2: return formatVec2(v.v);
    case FieldType::Color: return formatColor(v.color);
    case FieldType::String: return v.s;
    case FieldType::LayerSet: return formatLayerSet(v.mask, defaultLayerNames());
    case FieldType::Layer: return defaultLayerNames().nameOf(v.i);
    case FieldType::Enum: {
        // A value the enumeration does not name is shown as its number instead of being hidden.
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
    // The sample lives only during this call. It supplies names, help texts and options, and the
    // type name, description and factory go straight into the definition.
    C sample;
    ComponentDef d{C::kTypeName, aboutOf(sample), {}, {}, maker<C>()};
    for (const FieldRef& r : fieldsOf(sample)) {
        FieldDef f;
        f.name = r.name;
        f.type = r.type;
        // detail holds the enumeration's name, which the readers pass to findEnum. For component
        // references it holds the type the object must carry.
        if (r.type == FieldType::Enum && r.options.values) f.detail = r.options.values->name;
        f.values = r.options.values;
        if (r.type == FieldType::Component) f.detail = r.componentType;
        f.description = r.help;
        f.required = r.options.required;
        f.templateRef = r.options.templateRef;
        f.derived = r.options.derived;
        const std::string name = f.name;
        // Captures the field's name and not r, because r refers to the sample, which is gone when
        // the setter runs. The field is looked up again in the component being set. An empty
        // result means success, other text is the error.
        f.set = [name](GameObject&, Component* c, const FieldValue& v) -> std::string {
            const auto field = c ? ledge::findField(*c, name) : std::nullopt;
            if (!field) return "internal: the field's component is missing";
            return field->write(v);
        };
        f.get = [name](const GameObject&, const Component* c) -> std::string {
            // Looking up a field needs a non-const component because describe() is not const; the
            // value is only read.
            const auto field = c ? ledge::findField(const_cast<Component&>(*c), name) : std::nullopt;
            return field ? describedText(*field) : std::string();
        };
        d.fields.push_back(std::move(f));
    }
    for (const OperationInfo& o : operationsOf(sample)) {
        OperationDef op;
        op.name = o.name;
        // The kind is carried over by number, so the values of o.arg must match those of
        // OperationDef::Arg.
        op.arg = static_cast<OperationDef::Arg>(o.arg);
        if (o.values) op.enumName = o.values->name;
        op.values = o.values;
        op.description = o.help;
        d.operations.push_back(std::move(op));
    }
    return d;
}

// Builds a field that lives on the object itself. The wrappers ignore the component pointer, so it
// may be null for these fields, unlike those made by described().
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

// Takes a finished field and returns it marked as derived, which lets the mark be added around an
// objectField call.
FieldDef derived(FieldDef f) {
    f.derived = true;
    return f;
}

// The object itself: its fields are the object's own, its operations those of ObjectCommands.
ComponentDef gameObjectDef() {
    ComponentDef d = described<ObjectCommands>();
    // Level data writes "GameObject.Destroy", so the entry is renamed. As a result
    // findComponentDef does not know "ObjectCommands", and bindEntry translates the name back when
    // it binds a call.
    d.type = "GameObject";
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
    // Clears the factory taken from ObjectCommands, as an object is not created as a component.
    d.make = {};
    return d;
}

// Every component level data can configure. The order is the one lists and the export show, and
// the first type that describes an operation name gives its argument kind.
std::vector<ComponentDef> buildTable() {
    // A type missing here is unknown to findComponentDef, so event lists cannot name it. The
    // "GameObject" entry must stay, since findOnObject relies on finding it.
    return {gameObjectDef(),
            described<Player>(),
            described<AnimatorEvents>(),
            described<PushBlock>(),
            described<MovingPlatform>(),
            described<MovingBlock>(),
            described<FallingPlatform>(),
            described<GameManager>(),
            described<Checkpoint>(),
            described<Door>(),
            described<Spike>(),
            described<Spring>(),
            described<Refill>(),
            described<HealthPotion>(),
            described<Health>(),
            described<HitBoxManager>(),
            described<Projectile>(),
            described<ProjectileSpawner>(),
            described<WallCrawlerEnemy>(),
            described<WormEnemy>(),
            described<PixelCameraController>(),
            described<Particle>(),
            described<ScreenFader>(),
            described<SpriteFlasher>(),
            described<UIHealthBar>(),
            described<CreditLink>(),
            described<SpriteRenderer>(),
            described<Animator>(),
            described<BoxCollider>()};
}

} // namespace

// Names are compared exactly, including case and inner spaces. The pointer leads into this
// definition's own list, and null means there is no such field.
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
    // Built on the first call and constant afterwards, so pointers to entries stay valid. Nothing
    // that buildTable runs may call componentDefs() or enumDefs(), as that would enter this
    // initialization again before it is finished.
    static const std::vector<ComponentDef> table = buildTable();
    return table;
}

// Null for an unknown type; callers turn that into a message or skip the component.
const ComponentDef* findComponentDef(std::string_view type) {
    for (const ComponentDef& d : componentDefs())
        if (d.type == type) return &d;
    return nullptr;
}

} // namespace ledge::content
