#pragma once
// The scene owns every object and runs the frame. One frame, in this order:
//   1. activate objects not yet activated (once, before their first frame step)
//   2. frame phase: frameStep of every component of every active object, in scene order
//   3. resume waiting timed sequences, then run due delayed calls
//   4. late phase: lateStep, in scene order
//   5. trigger contacts: triggerEnter on the first frame of a contact, triggerStay after that
//   6. destroy what was marked for destruction
// Scene order is creation order (children after their parent); on one object, components run in the
// order they were added. Traces depend on this order: keep it stable.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CollisionWorld.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"

namespace ledge {

// Maps the parts of a template to the parts of its copy while the copy is being made.
class CloneMap {
public:
    void add(const void* source, const void* copy) { pairs_.push_back({source, copy}); }
    const void* find(const void* source) const;

private:
    struct Pair {
        const void* source;
        const void* copy;
    };
    std::vector<Pair> pairs_;
};

class Scene {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- objects
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Runs creation on every object built since the last call (level loading ends with this).
    void runCreation();
    // Copies a template object with its children and its components' field values, places the copy
    // at `position` turned by `rotation` (degrees; unturned by default, whatever the template's
    // turn) and runs its creation.
    GameObject& instantiate(const GameObject& original, Vec3 position, float rotation = 0.0f);
    void destroy(GameObject& object);
    bool isAlive(ObjectId id) const;
    std::size_t objectCount() const { return order_.size(); }
    const std::vector<GameObject*>& objects() const { return order_; }
    GameObject* findObject(std::string_view name) const;

    // Every component of type T on active objects (or all objects), in scene order.
    template <class T>
    void findAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (GameObject* o : order_) {
            if (o->isDestroyed()) continue;
            if (!includeInactive && !o->activeInHierarchy()) continue;
            o->getComponents(out);
        }
    }
    template <class T>
    T* findFirst() const {
        for (GameObject* o : order_)
            if (!o->isDestroyed() && o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // ---- the frame
    void step();
    float deltaTime() const { return dt_; }
    // A new frame time applies from the coming frame on; the game time so far is kept.
    void setDeltaTime(float dt);
    // Game time of the current frame: the sum of the frame times before it (with one frame time
    // throughout, frame number times frame time).
    double time() const { return time_; }
    // Number of the current frame (0 for the first frame stepped).
    std::uint64_t frame() const { return frame_; }
    // The game manager's request of 60 frames per second. Hosts step at the fixed kFrameTime (1/60 s)
    // whatever is asked, since the game's timers and traces are defined per 1/60 s step; the request
    // is kept so a tool can show it, and it is what the fixed step already gives.
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }

    // ---- timed sequences and delayed calls
    SequenceId startSequence(Component& owner, Sequence sequence);
    void stopSequence(SequenceId& id);
    bool isSequenceRunning(SequenceId id) const;
    // Calls `operation` on `target` after `delay` seconds (same timing rule as sequences).
    void callLater(Component& target, std::string operation, float delay);

    // ---- services
    CollisionWorld& collision() { return collision_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Log& log() { return log_; }
    void writeLog(std::string_view line) { log_.write(frame_, line); }
    Random& random() { return random_; }
    // Millisecond tick count; by default derived from game time so headless runs are reproducible.
    std::uint32_t tickCount() const;
    void setTickSource(std::function<std::uint32_t()> source) { tickSource_ = std::move(source); }
    // Services the host provides (the game names their types): one per type, owned by the host.
    template <class T>
    T* service() const {
        for (const auto& s : services_)
            if (s.key == &typeKey<T>) return static_cast<T*>(s.service);
        return nullptr;
    }
    template <class T>
    void setService(T* service) {
        for (auto& s : services_)
            if (s.key == &typeKey<T>) {
                s.service = service;
                return;
            }
        services_.push_back({&typeKey<T>, service});
    }

    // ---- single-instance services (a per-scene slot per type)
    template <class T>
    Ref<T> singleton() const {
        // One that is marked for destruction already counts as absent, so the next level's
        // service built in the same frame registers itself.
        for (const auto& s : singletons_)
            if (s.key == &typeKey<T>)
                if (Component* c = s.instance.get(); c && !c->gameObject().isDestroyed())
                    return Ref<T>(static_cast<T*>(c));
        return {};
    }
    template <class T>
    void setSingleton(T* instance) {
        for (auto& s : singletons_)
            if (s.key == &typeKey<T>) {
                s.instance.reset(instance);
                return;
            }
        singletons_.push_back({&typeKey<T>, Ref<Component>(instance)});
    }

private:
    friend class GameObject;
    template <class T>
    static inline const char typeKey = 0;

    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 1;
    };
    struct SequenceEntry {
        SequenceId id = 0;
        Sequence::Handle handle;
        Component* owner = nullptr;
        ObjectId ownerObject;
        bool running = false;
        bool stopRequested = false;
    };
    struct DelayedCall {
        Ref<Component> target;
        std::string operation;
        double since = 0.0;
        std::uint64_t sinceFrame = 0;
        float delay = 0.0f;
        bool done = false;
    };
    struct Contact {
        std::uint64_t key;
        Collider* a;
        Collider* b;
    };
    struct ServiceSlot {
        const char* key;
        void* service;
    };
    struct SingletonSlot {
        const char* key;
        Ref<Component> instance;
    };
    // A component a phase steps and its object.
    struct StepEntry {
        Component* component;
        GameObject* object;
    };

    GameObject& newObject(std::string name, GameObject* parent);
    void copyTree(const GameObject& source, GameObject* parent, CloneMap& map, std::vector<GameObject*>& made);
    void activatePending();
    double timeOfFrame(std::uint64_t frame) const;
    void rebuildStepLists();
    void runPhase(const std::vector<StepEntry>& steps, bool late);
    void framePhase();
    void resumeSequences();
    void runDelayedCalls();
    void latePhase();
    void triggerContacts();
    void destroyMarked();
    bool waitIsOver(const Sequence::promise_type& p) const;
    bool delayIsOver(double since, std::uint64_t sinceFrame, float delay) const;
    void destroySequence(SequenceEntry& entry);
    void freeObject(GameObject* object);
    void registerCollider(Collider* c);

    CollisionWorld collision_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> order_;
    std::vector<GameObject*> uncreated_;
    std::vector<GameObject*> unactivated_;
    std::vector<GameObject*> marked_;
    // The activated components whose class has a frame (late) step, in scene order: a frame walks
    // these flat lists instead of every object's component list. Rebuilt once objects or components
    // have been activated or destroyed; nothing else changes which components a phase steps.
    std::vector<StepEntry> frameSteps_, lateSteps_;
    bool stepListsStale_ = true;
    std::vector<Collider*> colliders_; // creation order, for trigger contacts
    std::vector<Collider*> queryScratch_;
    std::vector<Contact> contacts_;
    std::vector<std::uint64_t> previousContacts_;
    std::vector<SequenceEntry> sequences_;
    SequenceId nextSequenceId_ = 1;
    std::vector<DelayedCall> delayed_;
    std::vector<SingletonSlot> singletons_;
    std::vector<ServiceSlot> services_;
    std::uint32_t nextColliderId_ = 1;
    Input input_;
    Log log_;
    Random random_;
    std::function<std::uint32_t()> tickSource_;
    float dt_ = kFrameTime;
    double time_ = 0.0;
    // Where the current frame time took over: game time and frame number then.
    double timeBase_ = 0.0;
    std::uint64_t frameBase_ = 0;
    std::uint64_t frame_ = 0;
    int targetFrameRate_ = 0;
};

} // namespace ledge
