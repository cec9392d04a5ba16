#pragma once
// Base of every component. The scene calls, in this order over a component's life: create (when its
// object is built or copied), activate (once, before its first frame step), then every frame
// frameStep and lateStep, and triggerEnter/triggerStay when one of its object's trigger contacts
// starts or lasts. Named operations (animation events, scene event lists, delayed calls) arrive
// through call(). What level data, copies, event lists and tools need to know about a component's
// members it says once, in describe() (see Description.h).
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/Event.h"

namespace ledge {

class GameObject;
class Scene;
class Collider;
class CloneMap;
class Describer;

class Component {
public:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

private:
    GameObject* owner_ = nullptr; // first, beside the table pointer: every step reads both

public:
    bool enabled = true;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;

    // The component's class name, as level data names it.
    virtual const char* typeName() const = 0;
    // A copy with the same field values, for copies of template objects.
    virtual std::unique_ptr<Component> clone() const = 0;

    virtual void create() {}
    virtual void activate() {}
    virtual void frameStep(float /*dt*/) {}
    virtual void lateStep(float /*dt*/) {}
    virtual void triggerEnter(Collider& /*other*/) {}
    virtual void triggerStay(Collider& /*other*/) {}

    // Walks the describer through the component's fields, references, operations and state.
    virtual void describe(Describer&) {}
    // Runs the named operation if this component has it; returns whether it did. By default, the
    // operations describe() names.
    virtual bool call(std::string_view operation, const EventArg& arg);

    // The phases whose step this component's class overrides; the scene steps it only in those.
    static constexpr unsigned kFramePhase = 1, kLatePhase = 2;
    virtual unsigned steppedPhases() const { return kFramePhase | kLatePhase; }
    // Worked out from the class: a step still inherited from Component does nothing.
    template <class T>
    static constexpr unsigned phasesOf() {
        unsigned phases = 0;
        if constexpr (!std::is_same_v<decltype(&T::frameStep), void (Component::*)(float)>) phases |= kFramePhase;
        if constexpr (!std::is_same_v<decltype(&T::lateStep), void (Component::*)(float)>) phases |= kLatePhase;
        return phases;
    }

    bool isCreated() const { return created_; }
    bool isActivated() const { return activated_; }

    // Writes a line to the scene's log.
    void log(std::string_view line) const;
    // Writes a line only the first time this component reports the problem numbered `which` (0-31),
    // so a missing reference checked every frame does not fill the log.
    void logOnce(unsigned which, std::string_view line);

private:
    friend class GameObject;
    friend class Scene;
    bool created_ = false;
    bool activated_ = false;
    std::uint32_t loggedOnce_ = 0;
};

// Declares the boilerplate every concrete component needs.
#define LEDGE_COMPONENT(Type)                                                                             \
    static constexpr const char* kTypeName = #Type;                                                      \
    const char* typeName() const override { return #Type; }                                              \
    std::unique_ptr<::ledge::Component> clone() const override { return std::make_unique<Type>(*this); } \
    unsigned steppedPhases() const override { return ::ledge::Component::phasesOf<Type>(); }

} // namespace ledge
