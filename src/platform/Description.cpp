/*
 * Reads and writes component fields through untyped addresses, and answers questions about a
 * component by walking it with small one-purpose readers. Each free function at the end builds a
 * reader on the stack, passes it to describe(), and returns what the hooks collected, so no state
 * outlives the call. A reader overrides just the hooks it needs; the rest of the walk falls
 * through to the empty defaults. FieldRef::of picks the type tag, and read(), write() and remap()
 * rely on that tag matching the member at the address.
 */
#include "platform/Description.h"

#include "platform/Facings.h"
#include "platform/Scene.h"

namespace ledge {

// Compares text exactly, case included, in list order. With facingNames(), "Left" gives -1 and
// "left" gives nullopt.
std::optional<std::int32_t> EnumInfo::find(std::string_view value) const {
    for (const auto& [n, v] : values)
        if (value == n) return v;
    return std::nullopt;
}

// The first listed name wins if two share a value.
const char* EnumInfo::nameOf(std::int32_t value) const {
    for (const auto& [n, v] : values)
        if (v == value) return n;
    return nullptr;
}

const EnumInfo& facingNames() {
    // One static instance, because FieldOptions::named() keeps a pointer to the table it is given.
    static const EnumInfo names{"Facings", {{"Right", 1}, {"Left", -1}, {"None", 0}}};
    return names;
}

void FieldRef::read(FieldValue& out) const {
    switch (type) {
    case FieldType::Bool: out.b = *static_cast<const bool*>(address_); break;
    case FieldType::Int:
    case FieldType::Layer: out.i = *static_cast<const std::int32_t*>(address_); break;
    // Goes through the typed getter, since the enum's own type is known only inside FieldRef::of.
    case FieldType::Enum: out.i = getInt_(address_); break;
    case FieldType::Float: out.f = *static_cast<const float*>(address_); break;
    case FieldType::Vec2: out.v = *static_cast<const Vec2*>(address_); break;
    case FieldType::Color: out.color = *static_cast<const Color*>(address_); break;
    case FieldType::String: out.s = *static_cast<const std::string*>(address_); break;
    case FieldType::LayerSet: out.mask = *static_cast<const LayerMask*>(address_); break;
    case FieldType::Events: out.events = *static_cast<const EventList*>(address_); break;
    case FieldType::Object: out.object = static_cast<const Ref<GameObject>*>(address_)->get(); break;
    case FieldType::Component: out.object = getObject_(address_); break;
    }
}

// Only a Component field can fail: setObject_ looks for the wanted class on the object, then in
// its children, and leaves the old reference in place when it finds none. A null object clears the
// reference.
std::string FieldRef::write(const FieldValue& v) const {
    switch (type) {
    case FieldType::Bool: *static_cast<bool*>(address_) = v.b; break;
    case FieldType::Int:
    case FieldType::Layer: *static_cast<std::int32_t*>(address_) = v.i; break;
    case FieldType::Enum: setInt_(address_, v.i); break;
    case FieldType::Float: *static_cast<float*>(address_) = v.f; break;
    case FieldType::Vec2: *static_cast<Vec2*>(address_) = v.v; break;
    case FieldType::Color: *static_cast<Color*>(address_) = v.color; break;
    case FieldType::String: *static_cast<std::string*>(address_) = v.s; break;
    case FieldType::LayerSet: *static_cast<LayerMask*>(address_) = v.mask; break;
    case FieldType::Events: *static_cast<EventList*>(address_) = v.events; break;
    case FieldType::Object: static_cast<Ref<GameObject>*>(address_)->reset(v.object); break;
    case FieldType::Component: return setObject_(address_, v.object);
    }
    return "";
}

void FieldRef::remap(const CloneMap& map) const {
    if (type == FieldType::Object) static_cast<Ref<GameObject>*>(address_)->remap(map);
    else if (type == FieldType::Events) static_cast<EventList*>(address_)->remap(map);
    else if (type == FieldType::Component) remapRef_(address_, map);
}

namespace {

class Dispatch final : public Describer {
public:
    Dispatch(std::string_view name, const EventArg& arg) : name_(name), arg_(arg) {}
    bool done = false;

protected:
    // Refusing after the first match means a name described twice runs once, and operations that
    // don't match never get a callable built.
    bool wantsOperation(const OperationInfo& op) override { return !done && name_ == op.name; }
    void onOperation(const OperationInfo&, const OperationCall& run) override {
        done = true;
        // Must run here, inside the walk: the callable points at a local of
        // Describer::operation().
        run(arg_);
    }

private:
    std::string_view name_;
    const EventArg& arg_;
};

class Remap final : public Describer {
public:
    explicit Remap(const CloneMap& map) : map_(map) {}

protected:
    void onField(const FieldRef& f) override { f.remap(map_); }
    // Also reaches lists described with clearedOnCopy(), whose callback empties them instead of
    // re-aiming them.
    void onReference(const ReferenceRef& r) override { r.remap(r.address, map_); }

private:
    const CloneMap& map_;
};

class StateName final : public Describer {
public:
    const char* name = nullptr;

protected:
    void onState(std::int32_t current, const EnumInfo& names) override { name = names.nameOf(current); }
};

class About final : public Describer {
public:
    const char* text = "";

protected:
    void onAbout(const char* help) override { text = help; }
};

class Fields final : public Describer {
public:
    std::vector<FieldRef> fields;

protected:
    void onField(const FieldRef& f) override { fields.push_back(f); }
};

class FindField final : public Describer {
public:
    explicit FindField(std::string_view name) : name_(name) {}
    std::optional<FieldRef> found;

protected:
    void onField(const FieldRef& f) override {
        if (!found && name_ == f.name) found = f;
    }

private:
    std::string_view name_;
};

class Operations final : public Describer {
public:
    std::vector<OperationInfo> operations;

protected:
    // Collects the info while being asked, then declines, so listing operations never runs one.
    bool wantsOperation(const OperationInfo& op) override {
        operations.push_back(op);
        return false;
    }
};

} // namespace

bool callDescribed(Component& component, std::string_view operation, const EventArg& arg) {
    Dispatch d(operation, arg);
    component.describe(d);
    return d.done;
}

void remapDescribed(Component& component, const CloneMap& map) {
    Remap r(map);
    component.describe(r);
}

const char* stateNameOf(const Component& component) {
    StateName s;
    // describe() is non-const because it hands out the live members; this reader overrides onState
    // alone and writes to none of them.
    const_cast<Component&>(component).describe(s);
    return s.name;
}

const char* aboutOf(const Component& component) {
    About a;
    const_cast<Component&>(component).describe(a);
    return a.text;
}

// The returned refs hold addresses of the component's members, so they must not be used after the
// component is gone.
std::vector<FieldRef> fieldsOf(Component& component) {
    Fields f;
    component.describe(f);
    return std::move(f.fields);
}

std::optional<FieldRef> findField(Component& component, std::string_view name) {
    FindField f(name);
    component.describe(f);
    return f.found;
}

std::vector<OperationInfo> operationsOf(Component& component) {
    Operations o;
    component.describe(o);
    return std::move(o.operations);
}

} // namespace ledge
