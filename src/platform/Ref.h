#pragma once
// References between objects and components that read as absent once their object is destroyed.
// A reference keeps the object's slot and generation; the scene bumps the generation when it frees
// the slot, so a stale reference can never reach freed memory.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace ledge {

class Scene;
class GameObject;
class Component;
class CloneMap;

struct ObjectId {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

bool isObjectAlive(const Scene* scene, ObjectId id);
Scene* sceneOf(const GameObject* object);
ObjectId idOf(const GameObject* object);
const GameObject* objectOf(const Component* component);
const void* cloneLookup(const CloneMap& map, const void* source);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), id_(other.id_), scene_(other.scene_) {}

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (!target) {
            scene_ = nullptr;
            id_ = {};
            return;
        }
        const GameObject* object = owningObject(target);
        scene_ = sceneOf(object);
        id_ = idOf(object);
    }

    // The target, or nullptr when none was set or its object has been destroyed.
    T* get() const { return (ptr_ && isObjectAlive(scene_, id_)) ? ptr_ : nullptr; }
    // The same, asked by a part of object `self`: a target on that very object lives as long as the
    // asker does, so only a target elsewhere needs the scene's check.
    T* getFrom(ObjectId self) const { return (ptr_ && id_ == self) ? ptr_ : get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // True when a target was set, even if it has been destroyed since.
    bool wasSet() const { return ptr_ != nullptr; }

    // After copying a template: a reference into the template now points at the same part of the copy.
    void remap(const CloneMap& map) {
        if (!ptr_) return;
        if (const void* copy = cloneLookup(map, basePointer(ptr_))) reset(fromBase(copy));
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }

private:
    template <class U>
    friend class Ref;

    static const GameObject* owningObject(T* target) {
        if constexpr (std::is_base_of_v<GameObject, T>) return target;
        else return objectOf(target);
    }
    static const void* basePointer(T* p) {
        if constexpr (std::is_base_of_v<GameObject, T>) return static_cast<const GameObject*>(p);
        else return static_cast<const Component*>(p);
    }
    static T* fromBase(const void* p) {
        if constexpr (std::is_base_of_v<GameObject, T>)
            return static_cast<T*>(const_cast<GameObject*>(static_cast<const GameObject*>(p)));
        else return static_cast<T*>(const_cast<Component*>(static_cast<const Component*>(p)));
    }

    // The pointer and id first: asking from the target's own object reads only them.
    T* ptr_ = nullptr;
    ObjectId id_;
    Scene* scene_ = nullptr;
};

} // namespace ledge
