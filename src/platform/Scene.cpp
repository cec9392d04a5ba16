/*
 * Builds, steps and frees the objects of a scene. New objects wait in one list for creation and in
 * another for activation, and only activated components enter the lists that the two phases walk.
 * Sequences, delayed calls and contacts run between or after those phases, on the same time and
 * frame counters. Destruction only marks an object; its memory goes at the end of the step, so
 * pointers held during a frame stay valid until then. Handlers may add objects, sequences or calls
 * while a list is being walked, which is why many loops go by index.
 */
#include "platform/Scene.h"

#include "platform/Description.h"

#include <algorithm>

#include "platform/Collider.h"
#include "platform/Rigidbody.h"

namespace ledge {

// ---- references ---------------------------------------------------------------------------------

bool isObjectAlive(const Scene* scene, ObjectId id) { return scene && scene->isAlive(id); }
// Ref.h only forward-declares the object types, so its templates reach them through these
// functions.
Scene* sceneOf(const GameObject* object) { return &object->scene(); }
ObjectId idOf(const GameObject* object) { return object->id(); }
const GameObject* objectOf(const Component* component) { return &component->gameObject(); }
const void* cloneLookup(const CloneMap& map, const void* source) { return map.find(source); }

// Returns null for anything outside the copied tree, and Ref::remap then leaves such a reference
// pointing where it did.
const void* CloneMap::find(const void* source) const {
    for (const Pair& p : pairs_)
        if (p.source == source) return p.copy;
    return nullptr;
}

// ---- objects ------------------------------------------------------------------------------------

Scene::Scene() : tickSource_([this] { return static_cast<std::uint32_t>(time_ * 1000.0); }) {}

Scene::~Scene() {
    // Sequence frames go before the objects, so locals destroyed with a frame can still reach the
    // objects they refer to.
    for (SequenceEntry& e : sequences_)
        if (e.handle) e.handle.destroy();
    sequences_.clear();
    order_.clear();
    slots_.clear();
}

GameObject& Scene::newObject(std::string name, GameObject* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        // A reused slot already carries a raised generation: after the object with id {3, 1} is
        // freed, the next one in that slot gets {3, 2}, and old references to {3, 1} stay absent.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.object.reset(new GameObject(*this, ObjectId{index, slot.generation}));
    GameObject& o = *slot.object;
    o.name = std::move(name);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    // Appending here is what makes scene order equal creation order, with a parent ahead of its
    // children.
    order_.push_back(&o);
    uncreated_.push_back(&o);
    unactivated_.push_back(&o);
    return o;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) { return newObject(std::move(name), parent); }

void Scene::runCreation() {
    // Creation may build further objects; they are created in the same call, in order.
    for (std::size_t i = 0; i < uncreated_.size(); ++i) {
        GameObject* o = uncreated_[i];
        if (o->built_) continue;
        // An inactive object outside a template is still created; only its activation waits.
        if (!o->activeInHierarchy() && o->isInTemplate()) continue; // patterns are never created
        o->built_ = true;
        // Both flags are set before create() runs, so a nested runCreation does not create the
        // same component twice. The index loop allows create() to add components.
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->created_) continue;
            c->created_ = true;
            c->create();
        }
    }
    uncreated_.clear();
}

// Copies the object, then its components, then its children, so made.front() is the root of the
// copy. Each pair goes into the map under its GameObject or Component base pointer, the same form
// in which Ref::remap looks it up.
void Scene::copyTree(const GameObject& source, GameObject* parent, CloneMap& map, std::vector<GameObject*>& made) {
    GameObject& copy = newObject(source.name, parent);
    copy.tag = source.tag;
    copy.layer = source.layer;
    copy.active_ = source.active_;
    copy.localPos_ = source.localPos_;
    copy.localRot_ = source.localRot_;
    copy.localScale_ = source.localScale_;
    map.add(&source, &copy);
    made.push_back(&copy);
    for (const auto& c : source.components_) {
        std::unique_ptr<Component> clone = c->clone();
        map.add(c.get(), clone.get());
        copy.attach(std::move(clone));
    }
    for (const GameObject* child : source.children_) copyTree(*child, &copy, map, made);
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, float rotation) {
    CloneMap map;
    std::vector<GameObject*> made;
    copyTree(original, nullptr, map, made);
    GameObject& root = *made.front();
    // Cleared before runCreation, which skips inactive objects inside a template.
    root.isTemplate = false;
    root.setPosition(position);
    root.setRotation(rotation);
    // References are remapped only after the whole tree is copied, because a component may refer
    // to a part that is copied later, and before creation, so create() sees references into the
    // copy.
    for (GameObject* o : made)
        for (const auto& c : o->components_) remapDescribed(*c, map);
    runCreation();
    return root;
}

// Marks the object and everything below it. The early return puts each object in marked_ only
// once, even when a child was destroyed before its parent.
void Scene::destroy(GameObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    marked_.push_back(&object);
    for (GameObject* child : object.children_) destroy(*child);
}

// An object that is marked but not yet freed still counts as alive here. A default ObjectId fails
// the index test.
bool Scene::isAlive(ObjectId id) const {
    return id.index < slots_.size() && slots_[id.index].generation == id.generation && slots_[id.index].object;
}

GameObject* Scene::findObject(std::string_view name) const {
    // With duplicate names the object created first wins; inactive objects are found too.
    for (GameObject* o : order_)
        if (!o->destroyed_ && o->name == name) return o;
    return nullptr;
}

void Scene::registerCollider(Collider* c) {
    // Ids count up instead of being recycled, so a new collider does not inherit the contact
    // history of a freed one.
    c->id_ = nextColliderId_++;
    colliders_.push_back(c);
    collision_.add(c);
}

// ---- the frame ----------------------------------------------------------------------------------

void Scene::setDeltaTime(float dt) {
    // Time so far becomes the new base. After 60 frames of 1/60 s, a change to 0.02 makes frame 63
    // read 1.0 + 3 * 0.02 = 1.06.
    timeBase_ = time_;
    frameBase_ = frame_;
    dt_ = dt;
}

// Multiplying from the base, rather than adding dt_ every frame, keeps rounding errors from piling
// up.
double Scene::timeOfFrame(std::uint64_t frame) const {
    return timeBase_ + static_cast<double>(frame - frameBase_) * static_cast<double>(dt_);
}

void Scene::step() {
    time_ = timeOfFrame(frame_);
    // Objects built since the last creation run must be created before activatePending can
    // activate them.
    runCreation();
    activatePending();
    framePhase();
    resumeSequences();
    runDelayedCalls();
    latePhase();
    triggerContacts();
    destroyMarked();
    ++frame_;
    // Between frames, time and frame number name the coming frame, so work scheduled from outside
    // the loop counts from there.
    time_ = timeOfFrame(frame_);
}

void Scene::activatePending() {
    // Objects that are inactive now stay pending until they become active.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unactivated_.size(); ++i) {
        // Objects that activate() creates are appended to this list and handled in the same pass,
        // if they are active.
        GameObject* o = unactivated_[i];
        if (o->destroyed_) continue;
        if (!o->activeInHierarchy()) {
            // Waiting objects are packed at the front in their old order; kept never passes i, so
            // no unread entry is overwritten.
            unactivated_[kept++] = o;
            continue;
        }
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->activated_) continue;
            c->activated_ = true;
            stepListsStale_ = true;
            c->activate();
        }
    }
    unactivated_.resize(kept);
}

void Scene::rebuildStepLists() {
    frameSteps_.clear();
    lateSteps_.clear();
    for (GameObject* o : order_)
        for (const auto& owned : o->components_) {
            Component* c = owned.get();
            // Enabled and active states are not checked here but in runPhase, so switching them
            // needs no rebuild.
            if (!c->activated_) continue;
            const unsigned phases = c->steppedPhases();
            if (phases & Component::kFramePhase) frameSteps_.push_back({c, o});
            if (phases & Component::kLatePhase) lateSteps_.push_back({c, o});
        }
    stepListsStale_ = false;
}

void Scene::runPhase(const std::vector<StepEntry>& steps, bool late) {
    // Only activation adds to a phase's components, and it runs before the phases; objects made
    // during a phase wait for the next frame. Whether an object is active is read once, when the
    // phase reaches it, as its components may change it.
    const GameObject* current = nullptr;
    bool active = false;
    for (const StepEntry& e : steps) {
        // The lists hold the components of one object side by side, so a change of object is the
        // only point where activity must be read again.
        if (e.object != current) {
            current = e.object;
            active = current->activeInHierarchy();
        }
        if (!active || !e.component->enabled) continue;
        if (late) e.component->lateStep(dt_);
        else e.component->frameStep(dt_);
    }
}

void Scene::framePhase() {
    if (stepListsStale_) rebuildStepLists();
    runPhase(frameSteps_, false);
}

void Scene::latePhase() {
    if (stepListsStale_) rebuildStepLists();
    runPhase(lateSteps_, true);
}

// ---- timed sequences ----------------------------------------------------------------------------

SequenceId Scene::startSequence(Component& owner, Sequence sequence) {
    // The scene takes over the coroutine handle and must destroy it itself.
    Sequence::Handle h = sequence.release();
    if (!h) return 0;
    h.promise().scene = this;
    SequenceId id = nextSequenceId_++;
    sequences_.push_back({id, h, &owner, owner.gameObject().id(), true, false});
    // The sequence runs at once up to its first wait. Its entry is already listed as running, so a
    // stop request from inside only sets a flag.
    h.resume();
    // The vector may have grown while the sequence ran: find the entry again.
    for (SequenceEntry& e : sequences_)
        if (e.id == id) {
            e.running = false;
            if (e.handle.done() || e.stopRequested) {
                destroySequence(e);
                // A sequence that ended in its first run has no id to stop or query, so the caller
                // gets 0.
                return 0;
            }
            return id;
        }
    return 0;
}

// Only blanks the entry, with id 0 marking it dead. Callers may be in the middle of walking
// sequences_, so erasing is left to resumeSequences and destroyMarked.
void Scene::destroySequence(SequenceEntry& e) {
    if (e.handle) e.handle.destroy();
    e.handle = {};
    e.id = 0;
}

// A coroutine must not be destroyed while it is executing, hence the flag for a running one. The
// caller's id is zeroed, so stopping again does nothing.
void Scene::stopSequence(SequenceId& id) {
    if (id == 0) return;
    for (SequenceEntry& e : sequences_)
        if (e.id == id) {
            if (e.running) e.stopRequested = true; // a sequence stopping itself ends at its next wait
            else destroySequence(e);
            break;
        }
    id = 0;
}

bool Scene::isSequenceRunning(SequenceId id) const {
    if (id == 0) return false;
    for (const SequenceEntry& e : sequences_)
        if (e.id == id) return !e.stopRequested;
    return false;
}

// A delay ends no earlier than the next frame, even when it is 0. At 1/60 s, a delay of 0.05 begun
// in frame 0 ends in frame 3; the small tolerance keeps rounding from pushing it to frame 4.
bool Scene::delayIsOver(double since, std::uint64_t sinceFrame, float delay) const {
    return frame_ > sinceFrame && (time_ - since) >= static_cast<double>(delay) - 1e-6;
}

bool Scene::waitIsOver(const Sequence::promise_type& p) const {
    switch (p.wait) {
    case Sequence::promise_type::Wait::Frame: return frame_ > p.sinceFrame;
    case Sequence::promise_type::Wait::Seconds: return delayIsOver(p.since, p.sinceFrame, p.seconds);
    case Sequence::promise_type::Wait::None: return true;
    }
    return true;
}

void Scene::resumeSequences() {
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].id == 0) continue;
        {
            SequenceEntry& e = sequences_[i];
            // A sequence whose owner is inactive is ended, not paused; it does not go on when the
            // owner becomes active again.
            const bool ownerLive = isAlive(e.ownerObject) && slots_[e.ownerObject.index].object->activeInHierarchy();
            if (!ownerLive) {
                destroySequence(e);
                continue;
            }
            if (!waitIsOver(e.handle.promise())) continue;
            e.running = true;
            // The reference e must not be used after this call: the sequence may start another one
            // and move the vector's storage.
            e.handle.resume();
        }
        SequenceEntry& e = sequences_[i]; // the vector may have grown
        e.running = false;
        if (e.handle.done() || e.stopRequested) destroySequence(e);
    }
    // Dead entries are erased only after the loop, so indices stay valid while sequences run.
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const SequenceEntry& e) { return e.id == 0; }),
                     sequences_.end());
}

void Scene::callLater(Component& target, std::string operation, float delay) {
    // The target is held as a Ref, so the call lapses if its object is freed before the delay
    // ends.
    delayed_.push_back({Ref<Component>(&target), std::move(operation), time_, frame_, delay, false});
}

void Scene::runDelayedCalls() {
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        if (delayed_[i].done || !delayIsOver(delayed_[i].since, delayed_[i].sinceFrame, delayed_[i].delay)) continue;
        // Marked done before the target is checked, so a call that falls due while its target is
        // inactive is dropped, not postponed.
        delayed_[i].done = true;
        Component* c = delayed_[i].target.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        std::string op = delayed_[i].operation; // the call may add delayed calls
        c->call(op, EventArg::none());
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& d) { return d.done; }),
                   delayed_.end());
}

// ---- trigger contacts ---------------------------------------------------------------------------

namespace {

// The body a collider belongs to: the nearest physics body on its object or a parent.
const GameObject* bodyOf(const Collider& c) {
    // The search starts at the collider's own object, so a body there wins over one on a parent.
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (o->getComponent<Rigidbody>()) return o;
    return nullptr;
}

// One side is reduced to its bounding box and the other side's overlaps() decides. A box collider
// is the side reduced when there is one; otherwise a tilemap is the side that is asked, whether it
// comes as a or as b.
bool shapesTouch(const Collider& a, const Collider& b) {
    if (dynamic_cast<const BoxCollider*>(&a)) return b.overlaps(a.bounds().aabb());
    if (dynamic_cast<const BoxCollider*>(&b)) return a.overlaps(b.bounds().aabb());
    if (dynamic_cast<const TilemapCollider*>(&b)) return b.overlaps(a.bounds().aabb());
    return a.overlaps(b.bounds().aabb());
}

void deliver(GameObject& to, Collider& other, bool entered) {
    for (std::size_t k = 0; k < to.components().size(); ++k) {
        Component* c = to.components()[k].get();
        if (!c->enabled || !c->isActivated()) continue;
        // Checked before each handler, since the one before may have destroyed either object.
        if (to.isDestroyed() || other.gameObject().isDestroyed()) return;
        if (entered) c->triggerEnter(other);
        else c->triggerStay(other);
    }
}

} // namespace

// Gathers all contacts first and delivers them afterwards, so handlers cannot change the collider
// lists while they are being searched. The collider pointers in contacts_ hold because objects are
// freed only in destroyMarked, later in the step.
void Scene::triggerContacts() {
    contacts_.clear();
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* t = colliders_[i];
        if (!t->isTrigger || !t->isQueryable()) continue;
        const GameObject* tBody = bodyOf(*t);
        queryScratch_.clear();
        // The query takes every layer and compares bounding boxes; shapesTouch narrows the result
        // below.
        collision_.overlapAll(t->bounds().aabb(), ~LayerMask{0}, queryScratch_);
        for (Collider* o : queryScratch_) {
            if (o == t || &o->gameObject() == &t->gameObject()) continue;
            if (o->isTrigger && o->colliderId() < t->colliderId()) continue; // found from the other side
            const GameObject* oBody = bodyOf(*o);
            // Contacts need a body on at least one side, and never within one body.
            if ((!tBody && !oBody) || tBody == oBody) continue;
            if (!shapesTouch(*t, *o)) continue;
            // The smaller id goes in the upper half, so a pair has one key whichever side found
            // it: ids 7 and 3 give (3 << 32) | 7.
            std::uint32_t lo = std::min(t->colliderId(), o->colliderId());
            std::uint32_t hi = std::max(t->colliderId(), o->colliderId());
            contacts_.push_back({(static_cast<std::uint64_t>(lo) << 32) | hi, t, o});
        }
    }
    for (const Contact& c : contacts_) {
        // A pair missing from the last step's keys counts as new, so colliders that part and meet
        // again get triggerEnter again.
        bool entered = !std::binary_search(previousContacts_.begin(), previousContacts_.end(), c.key);
        // A handler may have destroyed either side; a destroyed object gets no further calls.
        if (c.a->gameObject().isDestroyed() || c.b->gameObject().isDestroyed()) continue;
        deliver(c.a->gameObject(), *c.b, entered);
        if (c.a->gameObject().isDestroyed() || c.b->gameObject().isDestroyed()) continue;
        deliver(c.b->gameObject(), *c.a, entered);
    }
    previousContacts_.clear();
    for (const Contact& c : contacts_) previousContacts_.push_back(c.key);
    // The binary search in the next step needs sorted keys.
    std::sort(previousContacts_.begin(), previousContacts_.end());
}

// ---- destruction --------------------------------------------------------------------------------

void Scene::freeObject(GameObject* o) {
    // Colliders leave both the collision world and the scene's list while they still exist, since
    // the object owns them.
    for (Collider* c : o->colliders_) {
        collision_.remove(c);
        colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    }
    for (SequenceEntry& e : sequences_)
        if (e.id != 0 && e.ownerObject == o->id_) destroySequence(e);
    Slot& slot = slots_[o->id_.index];
    // Raised before the object is deleted, so references to it already read as absent while its
    // destructor runs.
    ++slot.generation;
    freeSlots_.push_back(o->id_.index);
    slot.object.reset();
}

void Scene::destroyMarked() {
    if (marked_.empty()) return;
    // The step lists still point at components that are about to be freed.
    stepListsStale_ = true;
    std::vector<GameObject*> doomed;
    // Anything marked while these objects are being freed lands in the emptied marked_ and waits
    // for the next step.
    doomed.swap(marked_);
    // The lists are cleared by reading each object's destroyed_ flag, so this must come before any
    // object is freed.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](const GameObject* o) { return o->destroyed_; }),
                 order_.end());
    auto drop = [](std::vector<GameObject*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](const GameObject* o) { return o->destroyed_; }), v.end());
    };
    drop(uncreated_);
    drop(unactivated_);
    // Unhook from surviving parents first: a parent may be freed before its children.
    for (GameObject* o : doomed)
        if (o->parent_ && !o->parent_->destroyed_) {
            auto& siblings = o->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        }
    for (GameObject* o : doomed) freeObject(o);
    // Removes the entries that freeObject blanked for the sequences of freed owners.
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const SequenceEntry& e) { return e.id == 0; }),
                     sequences_.end());
}

// The default source cuts game time to whole milliseconds: frame 1 at 1/60 s gives 16.
std::uint32_t Scene::tickCount() const { return tickSource_(); }

} // namespace ledge
