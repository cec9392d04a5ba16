/*
 * Tests a state machine owned by a component: which handlers run on a change, when timed entries
 * go on, and when frame handlers are called. Machine binds its handlers in create() and logs each
 * call in a list, and Fixture builds one scene with one such component. Changes are made directly
 * from the test, while frame handlers and timed entries need scene.step() to go on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/StateMachine.h"

namespace ledge {
namespace {

enum class S { A, B, C, Count };

// Records every handler call so each clause of the contract can be checked.
class Machine : public Component {
public:
    LEDGE_COMPONENT(Machine)
    std::vector<std::string> calls;
    // Empty until create() fills it with the owner, so handlers can be bound only after that call.
    MachineSlot<StateMachine<Machine, S, 3>> fsm;
    bool changeToCInFrame = false;

    void create() override {
        fsm.create(*this);
        // The four places are entry, timed entry, frame and exit handler. A null pointer means
        // that the state has nothing to run there.
        fsm->bind(S::A, {&Machine::enterA, nullptr, &Machine::frameA, &Machine::exitA});
        fsm->bind(S::B, {nullptr, &Machine::timedB, &Machine::frameB, nullptr});
        fsm->bind(S::C, {&Machine::enterC, nullptr, &Machine::frameC, nullptr});
    }
    void enterA() { calls.push_back("enter A"); }
    void frameA() {
        calls.push_back("frame A");
        if (changeToCInFrame) fsm->changeState(S::C);
    }
    void exitA() { calls.push_back("exit A"); }
    Sequence timedB() {
        calls.push_back("B step 1");
        co_await WaitSeconds{0.05f};
        calls.push_back("B step 2");
        co_await WaitFrame{};
        calls.push_back("B step 3");
    }
    void frameB() { calls.push_back("frame B"); }
    void enterC() { calls.push_back("enter C"); }
    void frameC() { calls.push_back("frame C"); }
};

// Runs creation but no frame, so the first step() in a test is frame 0. The scene is a member
// because it owns the component that m points to.
struct Fixture {
    Scene scene;
    Machine* m;
    Fixture() {
        GameObject& o = scene.createObject("owner");
        m = &o.addComponent<Machine>();
        scene.runCreation();
    }
};

TEST(StateMachine, StartsEmptyAndRunsNothingUntilTheFirstChange) {
    Fixture f;
    EXPECT_FALSE(f.m->fsm->state().has_value());
    f.scene.step();
    EXPECT_TRUE(f.m->calls.empty());
    EXPECT_NE(f.m->gameObject().getComponent<StateMachineRunner>(), nullptr);
}

// The second change to A adds neither an exit nor an entry. No frame is stepped, so changeState()
// itself runs the handlers before it returns.
TEST(StateMachine, ChangeRunsExitThenEntryAndSameStateDoesNothing) {
    Fixture f;
    f.m->fsm->changeState(S::A);
    f.m->fsm->changeState(S::A);
    f.m->fsm->changeState(S::C);
    EXPECT_EQ(f.m->calls, (std::vector<std::string>{"enter A", "exit A", "enter C"}));
    EXPECT_EQ(f.m->fsm->state(), S::C);
}

TEST(StateMachine, TimedEntryRunsToItsFirstWaitInsideTheCall) {
    Fixture f;
    f.m->fsm->changeState(S::B);
    EXPECT_EQ(f.m->calls, (std::vector<std::string>{"B step 1"}));
    // 0.05 s is three frame steps of 1/60 s; the frame wait adds one more.
    f.scene.step(); // frame 0: the wait began at time 0 during setup, frame 0 is not later
    f.scene.step();
    f.scene.step();
    EXPECT_EQ(std::count(f.m->calls.begin(), f.m->calls.end(), "B step 2"), 0);
    // This is frame 3, the first one at least 0.05 s after the start.
    f.scene.step();
    EXPECT_EQ(std::count(f.m->calls.begin(), f.m->calls.end(), "B step 2"), 1);
    f.scene.step();
    EXPECT_EQ(f.m->calls.back(), "B step 3");
}

// Ten steps are well past the 3-frame wait, so a sequence that outlived its state would have
// logged "B step 2".
TEST(StateMachine, ChangeStopsTheRunningEntrySequence) {
    Fixture f;
    f.m->fsm->changeState(S::B);
    f.m->fsm->changeState(S::C);
    for (int i = 0; i < 10; ++i) f.scene.step();
    EXPECT_EQ(std::count(f.m->calls.begin(), f.m->calls.end(), "B step 2"), 0);
}

// The entry ran before the owner was disabled; the missing "frame A" is what counts.
TEST(StateMachine, RunnerSkipsADisabledOwner) {
    Fixture f;
    f.m->fsm->changeState(S::A);
    f.m->enabled = false;
    f.scene.step();
    EXPECT_EQ(f.m->calls, (std::vector<std::string>{"enter A"}));
}

// C is entered through a call made by A's own frame handler. Two steps give just one "frame C", so
// the new state's frame handler does not run in the frame of the change.
TEST(StateMachine, ChangeInAFrameHandlerTakesEffectNextFrame) {
    Fixture f;
    f.m->fsm->changeState(S::A);
    f.m->changeToCInFrame = true;
    f.scene.step();
    f.scene.step();
    EXPECT_EQ(f.m->calls, (std::vector<std::string>{"enter A", "frame A", "exit A", "enter C", "frame C"}));
}

} // namespace
} // namespace ledge
