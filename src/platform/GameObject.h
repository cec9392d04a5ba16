#pragma once
// A scene object: a transform in a parent chain, a tag, a collision layer, an active flag and an
// ordered list of components. The scene owns every object; make them with Scene::createObject.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "platform/Vec2.h"

namespace ledge {

class Scene;
class Collider;

// What a frame reads of every object (its flags, parent and transform) comes first and fills one
// cache line of its own; the lists a move walks follow it.
class alignas(64) GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    int layer = 0;           // collision layer 0-31 of this object's colliders
    bool isTemplate = false; // a pattern for copies: never stepped, its colliders are never found

private:
    bool active_ = true;
    bool destroyed_ = false;
    bool built_ = false; // creation has run; components added later are created at once
    GameObject* parent_ = nullptr;
    Vec3 localPos_;
    float localRot_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    Scene* scene_;
    ObjectId id_;
    // Next, what a move reads: the colliders to mark and the children to follow.
    std::vector<Collider*> colliders_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

public:
    std::string name;
    std::string tag;

    Scene& scene() const { return *scene_; }
    ObjectId id() const { return id_; }

    bool activeSelf() const { return active_; }
    void setActive(bool active);
    // Active itself and all its parents, not a template, not destroyed. Inline for an object
    // without a parent: each phase asks it of every object it steps.
    bool activeInHierarchy() const {
        return active_ && !isTemplate && !destroyed_ && (!parent_ || parent_->activeInHierarchy());
    }
    bool isDestroyed() const { return destroyed_; }
    // This object or a parent is a template.
    bool isInTemplate() const;
    // Marks this object and its children for destruction at the end of the frame.
    void destroy();

    // Transform. Positions are world positions unless named local; rotation is in degrees about depth.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Vec3 position() const { return parent_ ? chainPosition() : localPos_; }
    void setPosition(Vec3 p);
    void setPosition(Vec2 p) { setPosition(Vec3(p.x, p.y, 0.0f)); }
    float localRotation() const { return localRot_; }
    void setLocalRotation(float degrees);
    float rotation() const;
    void setRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Local-to-world transform of the whole parent chain (x and y only).
    Affine2 worldMatrix() const;
    float worldDepth() const;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents, keeping the world position.
    void setParent(GameObject* parent);
    GameObject* findChild(std::string_view childName) const;

    // Components, in the order they were added.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This object first, then its active children depth-first.
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (GameObject* child : children_)
            if (child->activeSelf())
                if (auto* t = child->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    // This object first, then its parents.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // Calls a named operation on every component that has it, enabled or not (as event lists and
    // animation events do); returns whether any did.
    // `componentType` limits the call to components of that class name when not empty.
    bool callAll(std::string_view operation, const EventArg& arg, std::string_view componentType = {});

private:
    friend class Scene;
    GameObject(Scene& scene, ObjectId id);
    void attach(std::unique_ptr<Component> component);
    void transformChanged();
    Vec3 chainPosition() const;
    // The local position under the parent chain of a world position; out of line, so a move of an
    // object without a parent saves no registers for it.
    [[gnu::noinline]] Vec3 chainLocal(Vec3 world) const;
};

} // namespace ledge
