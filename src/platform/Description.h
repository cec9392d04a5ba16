#pragma once
// A component's description of itself: its level-data fields (map name, type, help, range), the
// references it holds to other objects and components, the operations event lists may call and the
// names of its states. The component writes it once, next to its members, as
//
//     void describe(Describer& d) override {
//         d.about("throws a falling player upward");
//         d.field("playerCanUse", playerCanUse, "whether the spring reacts to the player");
//         d.field("animator", animator, "the spring's animation");
//         d.operation("Bounce", *this, &Spring::Bounce, "throws the player");
//     }
//
// and every reader is a Describer that picks what it needs while the component walks through it:
// the level loader and the check write map values, a tuning panel reads and writes live values,
// a copy re-aims references, event lists find their operation, traces print the state's name.
// The walk touches the live members, so what it reads or writes is the component's own state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/Event.h"
#include "platform/EventList.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Ref.h"
#include "platform/Vec2.h"

namespace ledge {

class CloneMap;

enum class FieldType { Bool, Int, Float, Vec2, Color, String, LayerSet, Layer, Enum, Object, Component, Events };

// Named values of an enumeration (a field's values, an operation's argument, a machine's states).
struct EnumInfo {
    const char* name;
    std::vector<std::pair<const char*, std::int32_t>> values;

    std::optional<std::int32_t> find(std::string_view value) const;
    // The name of `value`, or nullptr.
    const char* nameOf(std::int32_t value) const;
};

// A field's value in one form for every type; only the member of the field's type is meaningful.
struct FieldValue {
    bool unset = false; // the data gave no value: keep what the field holds
    bool b = false;
    std::int32_t i = 0; // Int, Layer, Enum
    float f = 0.0f;
    Vec2 v;
    Color color;
    std::string s;
    LayerMask mask = 0;
    GameObject* object = nullptr; // Object / Component: the referenced object, nullptr for none
    EventList events;
};

// What a field says besides its value, written as a chain beside the field:
//   d.field("moveX", moveX, "travel along a floor: -1 left, 0 none, 1 right", Opt().between(-1, 1));
struct FieldOptions {
    std::optional<double> min; // the smallest sensible value (tools may offer it; loading does not clamp)
    std::optional<double> max;
    const EnumInfo* values = nullptr; // Enum: the names of the values
    bool required = false;    // a reference the component cannot do without (an empty one is reported)
    bool templateRef = false; // must point at a template object
    bool derived = false;     // the prefab computes it from the drawing or the map (a size, bounds)

    FieldOptions& atLeast(double v) { min = v; return *this; }
    FieldOptions& between(double lo, double hi) { min = lo; max = hi; return *this; }
    FieldOptions& named(const EnumInfo& names) { values = &names; return *this; }
    FieldOptions& isRequired() { required = true; return *this; }
    FieldOptions& toTemplate() { templateRef = true; return *this; }
    FieldOptions& fromPrefab() { derived = true; return *this; }
};
using Opt = FieldOptions;

// One field as a reader sees it: what it is and where its value lives in the live component.
class FieldRef {
public:
    const char* name = "";
    const char* help = "";
    FieldType type = FieldType::Int;
    FieldOptions options;
    const char* componentType = nullptr; // Component: the class the reference points at

    // The member itself, for readers that know the type: bool, std::int32_t (Int and Layer), float,
    // Vec2, Color, std::string, LayerMask, EventList, Ref<GameObject>. Enum and Component fields go
    // through read() and write().
    template <class T>
    T* as() const {
        return matches<T>() ? static_cast<T*>(address_) : nullptr;
    }
    // The value in the common form (Component: the referenced component's object).
    void read(FieldValue& out) const;
    // Writes the value; returns an error message, or "" when it was written.
    std::string write(const FieldValue& value) const;
    // After a copy: a reference or event list into the template now points into the copy.
    void remap(const CloneMap& map) const;

    template <class T>
    static FieldRef of(const char* name, const char* help, T& member, const FieldOptions& options);

private:
    template <class T>
    bool matches() const;

    void* address_ = nullptr;
    // Enum and component-reference members are reached through these.
    std::int32_t (*getInt_)(const void*) = nullptr;
    void (*setInt_)(void*, std::int32_t) = nullptr;
    GameObject* (*getObject_)(const void*) = nullptr;
    std::string (*setObject_)(void*, GameObject*) = nullptr;
    void (*remapRef_)(void*, const CloneMap&) = nullptr;
};

// A reference that is not level data but must follow a copy (a table of colliders, a shot's owner).
struct ReferenceRef {
    const char* name = "";
    void* address = nullptr;
    void (*remap)(void* address, const CloneMap& map) = nullptr;
};

// A non-owning callable of one signature, valid during the walk that hands it over.
class OperationCall {
public:
    template <class F>
    explicit OperationCall(F& f) : object_(&f), call_([](void* o, const EventArg& a) { (*static_cast<F*>(o))(a); }) {}
    void operator()(const EventArg& arg) const { call_(object_, arg); }

private:
    void* object_;
    void (*call_)(void*, const EventArg&);
};

struct OperationInfo {
    const char* name = "";
    enum class Arg { None, Int, Float, Enum } arg = Arg::None;
    const EnumInfo* values = nullptr; // Arg::Enum
    const char* help = "";
};

// The reader's side. Every hook does nothing by default; a reader overrides what it needs.
class Describer {
public:
    virtual ~Describer() = default;

    // ---- what the component calls
    void about(const char* help) { onAbout(help); }

    template <class T>
    void field(const char* name, T& member, const char* help, const FieldOptions& options = {}) {
        onField(FieldRef::of(name, help, member, options));
    }
    // A reference that follows copies but is not set by level data.
    template <class T>
    void reference(const char* name, Ref<T>& ref) {
        onReference({name, &ref, [](void* r, const CloneMap& m) { static_cast<Ref<T>*>(r)->remap(m); }});
    }
    template <class T>
    void reference(const char* name, std::vector<Ref<T>>& refs) {
        onReference({name, &refs, [](void* r, const CloneMap& m) {
                         for (Ref<T>& ref : *static_cast<std::vector<Ref<T>>*>(r)) ref.remap(m);
                     }});
    }
    // Run-time bookkeeping of the template that a copy starts without (emptied on copy).
    template <class T>
    void clearedOnCopy(const char* name, std::vector<T>& list) {
        onReference({name, &list, [](void* l, const CloneMap&) { static_cast<std::vector<T>*>(l)->clear(); }});
    }

    // An operation event lists and animation events may call: a member function of the component
    // taking nothing, an int, a float or an enumeration (whose names `values` gives).
    template <class C, class R, class B, class... A>
    void operation(const char* name, C& self, R (B::*fn)(A...), const char* help, const EnumInfo* values = nullptr) {
        static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
        static_assert(std::is_base_of_v<B, C>);
        OperationInfo info{name, argOf<A...>(), values, help};
        if (!wantsOperation(info)) return;
        auto run = [&self, fn](const EventArg& arg) {
            if constexpr (sizeof...(A) == 0) (self.*fn)();
            else (self.*fn)(argValue<typename First<A...>::type>(arg));
        };
        onOperation(info, OperationCall(run));
    }

    // The machine's current state and the names of all states.
    void state(std::int32_t current, const EnumInfo& names) { onState(current, names); }
    template <class E>
    void state(E current, const EnumInfo& names) {
        onState(static_cast<std::int32_t>(current), names);
    }

protected:
    virtual void onAbout(const char*) {}
    virtual void onField(const FieldRef&) {}
    virtual void onReference(const ReferenceRef&) {}
    // Whether the reader wants this operation handed over (lets a dispatcher skip building others).
    virtual bool wantsOperation(const OperationInfo&) { return false; }
    virtual void onOperation(const OperationInfo&, const OperationCall&) {}
    virtual void onState(std::int32_t, const EnumInfo&) {}

private:
    template <class... A>
    struct First {
        using type = void;
    };
    template <class A>
    struct First<A> {
        using type = std::remove_cvref_t<A>;
    };
    template <class... A>
    static constexpr OperationInfo::Arg argOf() {
        using T = typename First<A...>::type;
        if constexpr (std::is_void_v<T>) return OperationInfo::Arg::None;
        else if constexpr (std::is_enum_v<T>) return OperationInfo::Arg::Enum;
        else if constexpr (std::is_floating_point_v<T>) return OperationInfo::Arg::Float;
        else return OperationInfo::Arg::Int;
    }
    template <class T>
    static T argValue(const EventArg& arg) {
        if constexpr (std::is_enum_v<T>) return static_cast<T>(arg.i);
        else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(arg.f);
        else return static_cast<T>(arg.i);
    }
};

// ---- readers every layer uses

// Runs the named operation of `component` if it describes one; returns whether it did.
bool callDescribed(Component& component, std::string_view operation, const EventArg& arg);
// After a copy: re-aims the component's references (fields and others) at the copy's parts.
void remapDescribed(Component& component, const CloneMap& map);
// The name of the component's current state, or nullptr when it describes none.
const char* stateNameOf(const Component& component);
// The description's one-line summary ("" when it gives none).
const char* aboutOf(const Component& component);
// Every field of the component, in the order it describes them (a tool's list).
std::vector<FieldRef> fieldsOf(Component& component);
// The field called `name`, or nullopt.
std::optional<FieldRef> findField(Component& component, std::string_view name);
// Every operation the component describes.
std::vector<OperationInfo> operationsOf(Component& component);

// ---- FieldRef::of

namespace describe_detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
const char* componentTypeName() {
    if constexpr (requires { T::kTypeName; }) return T::kTypeName;
    else return "Component";
}
// Finds a T on the object, or, failing that, in its children (at any depth).
template <class T>
T* findTarget(GameObject& object) {
    if (T* found = object.getComponent<T>()) return found;
    for (GameObject* child : object.children())
        if (T* found = child->getComponentInChildren<T>()) return found;
    return nullptr;
}
} // namespace describe_detail

template <class T>
bool FieldRef::matches() const {
    switch (type) {
    case FieldType::Bool: return std::is_same_v<T, bool>;
    case FieldType::Int:
    case FieldType::Layer: return std::is_same_v<T, std::int32_t>;
    case FieldType::Float: return std::is_same_v<T, float>;
    case FieldType::Vec2: return std::is_same_v<T, Vec2>;
    case FieldType::Color: return std::is_same_v<T, Color>;
    case FieldType::String: return std::is_same_v<T, std::string>;
    case FieldType::LayerSet: return std::is_same_v<T, LayerMask>;
    case FieldType::Events: return std::is_same_v<T, EventList>;
    case FieldType::Object: return std::is_same_v<T, Ref<GameObject>>;
    case FieldType::Enum:
    case FieldType::Component: return false;
    }
    return false;
}

template <class T>
FieldRef FieldRef::of(const char* name, const char* help, T& member, const FieldOptions& options) {
    FieldRef f;
    f.name = name;
    f.help = help;
    f.options = options;
    f.address_ = &member;
    if constexpr (std::is_same_v<T, bool>) f.type = FieldType::Bool;
    else if constexpr (std::is_same_v<T, std::int32_t>) f.type = FieldType::Int;
    else if constexpr (std::is_same_v<T, float>) f.type = FieldType::Float;
    else if constexpr (std::is_same_v<T, Vec2>) f.type = FieldType::Vec2;
    else if constexpr (std::is_same_v<T, Color>) f.type = FieldType::Color;
    else if constexpr (std::is_same_v<T, std::string>) f.type = FieldType::String;
    else if constexpr (std::is_same_v<T, LayerMask>) f.type = FieldType::LayerSet;
    else if constexpr (std::is_same_v<T, EventList>) f.type = FieldType::Events;
    else if constexpr (std::is_same_v<T, Ref<GameObject>>) f.type = FieldType::Object;
    else if constexpr (std::is_enum_v<T>) {
        static_assert(std::is_same_v<std::underlying_type_t<T>, std::int32_t>, "enum fields are 32-bit");
        f.type = FieldType::Enum;
        f.getInt_ = [](const void* m) { return static_cast<std::int32_t>(*static_cast<const T*>(m)); };
        f.setInt_ = [](void* m, std::int32_t v) { *static_cast<T*>(m) = static_cast<T>(v); };
    } else if constexpr (describe_detail::IsRef<T>::value) {
        using Target = typename describe_detail::IsRef<T>::Target;
        f.type = FieldType::Component;
        f.componentType = describe_detail::componentTypeName<Target>();
        f.getObject_ = [](const void* m) -> GameObject* {
            const Target* target = static_cast<const T*>(m)->get();
            return target ? &target->gameObject() : nullptr;
        };
        f.setObject_ = [](void* m, GameObject* object) -> std::string {
            T& ref = *static_cast<T*>(m);
            if (!object) {
                ref.reset();
                return "";
            }
            Target* found = describe_detail::findTarget<Target>(*object);
            if (!found)
                return "object '" + object->name + "' has no " + describe_detail::componentTypeName<Target>();
            ref.reset(found);
            return "";
        };
        f.remapRef_ = [](void* m, const CloneMap& map) { static_cast<T*>(m)->remap(map); };
    } else {
        static_assert(sizeof(T) == 0, "no field type for this member");
    }
    return f;
}

} // namespace ledge
