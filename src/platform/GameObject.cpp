/*
 * Implements the object's transform chain, its parent links and its component list. World values
 * are computed on demand by climbing the parents, so nothing cached needs refreshing. The setters
 * for local position, rotation and scale end in transformChanged(), which marks colliders dirty
 * down the subtree; the world setters convert to local values first.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Collider.h"
#include "platform/Scene.h"

namespace ledge {

GameObject::GameObject(Scene& scene, ObjectId id) : scene_(&scene), id_(id) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) { active_ = active; }

bool GameObject::isInTemplate() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->isTemplate) return true;
    return false;
}

void GameObject::destroy() { scene_->destroy(*this); }

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    transformChanged();
}

Affine2 GameObject::worldMatrix() const {
    Affine2 local = Affine2::fromTRS({localPos_.x, localPos_.y}, localRot_, {localScale_.x, localScale_.y});
    // The local transform applies first, then each parent's, up to the root.
    return parent_ ? parent_->worldMatrix() * local : local;
}

float GameObject::worldDepth() const { return parent_ ? parent_->worldDepth() + localPos_.z : localPos_.z; }

Vec3 GameObject::chainPosition() const {
    Vec2 p = parent_->worldMatrix().apply({localPos_.x, localPos_.y});
    return {p.x, p.y, worldDepth()};
}

Vec3 GameObject::chainLocal(Vec3 world) const {
    Vec2 l = parent_->worldMatrix().inverse().apply({world.x, world.y});
    // Depth is only added along the chain, never rotated or scaled: world 5 under a parent at
    // depth 2 gives local 3.
    return {l.x, l.y, world.z - parent_->worldDepth()};
}

void GameObject::setPosition(Vec3 p) {
    localPos_ = parent_ ? chainLocal(p) : p;
    transformChanged();
}

void GameObject::setLocalRotation(float degrees) {
    localRot_ = degrees;
    transformChanged();
}

float GameObject::rotation() const { return parent_ ? parent_->rotation() + localRot_ : localRot_; }

// Under a parent at 90 degrees, asking for 30 stores -60.
void GameObject::setRotation(float degrees) { setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees); }

void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    transformChanged();
}

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_ || parent == this) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read before relinking, while the old chain still defines it; setPosition() below converts it
    // through the new parent. Local rotation and scale stay as they are, so their world values can
    // change.
    Vec3 world = position();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    setPosition(world);
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->created_ = false;
    c->activated_ = false;
    c->loggedOnce_ = 0;
    components_.push_back(std::move(component));
    if (auto* collider = dynamic_cast<Collider*>(c)) {
        colliders_.push_back(collider);
        scene_->registerCollider(collider);
    }
    // Before the object is built, components are only stored. Afterwards create() runs at once,
    // with created_ already set when it starts.
    if (built_) {
        c->created_ = true;
        c->create();
    }
}

// Children are visited too, since their world positions depend on this transform.
void GameObject::transformChanged() {
    for (Collider* c : colliders_) scene_->collision().markDirty(c);
    for (GameObject* child : children_) child->transformChanged();
}

bool GameObject::callAll(std::string_view operation, const EventArg& arg, std::string_view componentType) {
    bool any = false;
    // Index loop: an operation may add components. Disabled components are called too: only the
    // frame and late phases skip them.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!componentType.empty() && componentType != c->typeName()) continue;
        // The call stands left of || so that it still runs after an earlier component has answered
        // true.
        any = c->call(operation, arg) || any;
    }
    return any;
}

} // namespace ledge
