#pragma once
// A per-object state machine over an enumeration, with entry, frame and exit handlers per state.
//
// - A new machine is in an empty initial state; nothing runs until the first change.
// - Changing to the current state does nothing. Otherwise, inside the call: a running timed entry
//   sequence is stopped, the exit handler of the current state runs, the new state becomes current
//   and its entry handler runs (a timed entry runs up to its first wait before the call returns).
// - Overwriting and non-overwriting changes would differ only while an exit sequence runs, and no
//   state has one, so there is one form.
// - Once per frame the object's runner calls the frame handler of the state current at that moment,
//   unless the owning component is disabled. A change made by a frame handler is seen by the next
//   frame's handler call (and already by the late step of the same frame).
#include <array>
#include <memory>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"

namespace ledge {

class StateMachineBase {
public:
    virtual ~StateMachineBase() = default;
    virtual void runFrame() = 0;
};

// Calls the frame handlers of the machines on its object, once per frame, in the frame phase.
class StateMachineRunner : public Component {
public:
    LEDGE_COMPONENT(StateMachineRunner)
    StateMachineRunner() = default;
    // A copy drives the machines its new object creates, never the template's.
    StateMachineRunner(const StateMachineRunner& o) : Component(o) {}

    void add(StateMachineBase* machine) { machines_.push_back(machine); }
    void remove(StateMachineBase* machine);
    void frameStep(float) override {
        for (std::size_t i = 0; i < machines_.size(); ++i) machines_[i]->runFrame();
    }

private:
    std::vector<StateMachineBase*> machines_;
};

// Holds an owner's machine. Copying the owner (a template copy) gives an empty slot: the copy makes
// its own machine in its creation step.
template <class M>
class MachineSlot {
public:
    MachineSlot() = default;
    MachineSlot(const MachineSlot&) {}
    MachineSlot& operator=(const MachineSlot&) { return *this; }
    template <class Owner>
    void create(Owner& owner) { machine_ = std::make_unique<M>(owner); }
    M* operator->() const { return machine_.get(); }
    M& operator*() const { return *machine_; }
    M* get() const { return machine_.get(); }
    explicit operator bool() const { return machine_ != nullptr; }

private:
    std::unique_ptr<M> machine_;
};

template <class Owner, class State, std::size_t StateCount>
class StateMachine : public StateMachineBase {
public:
    using Plain = void (Owner::*)();
    using Timed = Sequence (Owner::*)();
    struct Handlers {
        Plain enter = nullptr;
        Timed enterTimed = nullptr;
        Plain frame = nullptr;
        Plain exit = nullptr;
    };

    // Creates the machine for `owner` and gives its object a runner if it has none.
    explicit StateMachine(Owner& owner) : owner_(owner) {
        GameObject& object = owner.gameObject();
        runner_ = object.template getComponent<StateMachineRunner>();
        if (!runner_) runner_ = &object.template addComponent<StateMachineRunner>();
        runner_->add(this);
    }
    // The machine lives and dies with its owner and runner, on one object; the scene ends the
    // object's sequences before freeing it, so nothing is left to undo here.
    ~StateMachine() override = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Binds the handlers of one state; a machine holds up to StateCount bound states.
    void bind(State s, Handlers h) {
        for (Slot& slot : slots_)
            if (!slot.used || slot.state == s) {
                slot = {s, h, true};
                return;
            }
    }

    void changeState(State s) { change(s); }

    std::optional<State> state() const { return state_; }
    bool is(State s) const { return state_ && *state_ == s; }
    bool entrySequenceRunning() const { return owner_.scene().isSequenceRunning(entrySequence_); }

    void runFrame() override {
        if (!owner_.enabled || !state_) return;
        if (Plain f = handlers(*state_).frame) (owner_.*f)();
    }

private:
    struct Slot {
        State state{};
        Handlers handlers;
        bool used = false;
    };

    // States are looked up by value, so any enumeration values work (some are negative).
    const Handlers& handlers(State s) const {
        static const Handlers none{};
        for (const Slot& slot : slots_)
            if (slot.used && slot.state == s) return slot.handlers;
        return none;
    }

    void change(State s) {
        if (state_ && *state_ == s) return;
        if (state_) {
            owner_.scene().stopSequence(entrySequence_);
            if (Plain x = handlers(*state_).exit) (owner_.*x)();
        }
        state_ = s;
        const Handlers& h = handlers(s);
        if (h.enterTimed) entrySequence_ = owner_.scene().startSequence(owner_, (owner_.*h.enterTimed)());
        else if (h.enter) (owner_.*h.enter)();
    }

    Owner& owner_;
    StateMachineRunner* runner_ = nullptr;
    std::array<Slot, StateCount> slots_{};
    std::optional<State> state_;
    SequenceId entrySequence_ = 0;
};

} // namespace ledge
