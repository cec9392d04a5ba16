/*
 * Drives small scenes built in code and checks what the engine does to them frame by frame:
 * callbacks, sequences, delayed calls, triggers, collision queries and animation, with short
 * checks of random numbers and vectors at the end. A scene test creates objects, adds components,
 * calls runCreation() and then moves time on with step(), so results depend on frame counts and
 * not on a real clock. Where the order of events matters, Recorder components write into one
 * shared list that is compared with the expected log. Collision queries are asked straight after a
 * change, with no step between, so they must see current positions and flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace ledge {
namespace {

// Appends a line for every call it gets, to a list shared by all of them.
class Recorder : public Component {
public:
    // The out pointer has no default target, so it must be set before the first callback arrives;
    // record() does that.
    LEDGE_COMPONENT(Recorder)
    std::vector<std::string>* out = nullptr;
    std::string label;
    void create() override { out->push_back(label + " create"); }
    void activate() override { out->push_back(label + " activate"); }
    void frameStep(float) override { out->push_back(label + " frame"); }
    void lateStep(float) override { out->push_back(label + " late"); }
    void triggerEnter(Collider& o) override { out->push_back(label + " enter " + o.gameObject().name); }
    void triggerStay(Collider& o) override { out->push_back(label + " stay " + o.gameObject().name); }
    bool call(std::string_view op, const EventArg&) override {
        out->push_back(label + " call " + std::string(op));
        return true;
    }
};

// Adds the recorder first and fills in its fields afterwards. That works because create() does not
// run until runCreation(), so record() has to be called before it. The list must outlive the
// callbacks, since only its address is kept.
Recorder& record(GameObject& o, std::vector<std::string>& out, std::string label) {
    auto& r = o.addComponent<Recorder>();
    r.out = &out;
    r.label = std::move(label);
    return r;
}

// A phase runs over all components before the next phase starts: "b frame" comes before "a1 late".
// Within a phase the order is that of adding, and the parent's components come before the child's.
// The second step repeats only frame and late, which shows that activation happened once.
TEST(Scene, FramePhasesRunInOrderAndActivationOnce) {
    Scene scene;
    std::vector<std::string> calls;
    GameObject& a = scene.createObject("a");
    record(a, calls, "a1");
    record(a, calls, "a2");
    GameObject& b = scene.createObject("b", &a);
    record(b, calls, "b");
    scene.runCreation();
    scene.step();
    scene.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1 create", "a2 create", "b create", "a1 activate", "a2 activate",
                                               "b activate", "a1 frame", "a2 frame", "b frame", "a1 late", "a2 late",
                                               "b late", "a1 frame", "a2 frame", "b frame", "a1 late", "a2 late",
                                               "b late"}));
}

// Only the parent is destroyed, yet the object count drops to 0 and the reference to the child's
// recorder reads as absent, so destruction takes the children and their components along.
TEST(Scene, DestructionIsDeferredAndReferencesThenReadAbsent) {
    Scene scene;
    std::vector<std::string> calls;
    GameObject& a = scene.createObject("a");
    GameObject& child = scene.createObject("child", &a);
    Recorder& r = record(child, calls, "child");
    scene.runCreation();
    Ref<GameObject> refA(&a);
    Ref<Recorder> refR(&r);
    // From here on the plain references a, child and r are good only until the next step; after it
    // the test looks through the Ref objects alone.
    a.destroy();
    EXPECT_TRUE(refA) << "still there until the end of the frame";
    scene.step();
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refR);
    EXPECT_EQ(scene.objectCount(), 0u);
    // A new object may reuse the slot; the old reference must not see it.
    scene.createObject("new");
    EXPECT_FALSE(refA);
}

// The copy is placed at (10, 20) and its child keeps the local offset (2, 0), so the child ends up
// at (12, 20). The copied recorder still points to the same list, which is how its create() call
// becomes visible.
TEST(Scene, InstantiateCopiesChildrenFieldsAndRemapsReferences) {
    Scene scene;
    std::vector<std::string> calls;
    GameObject& tmpl = scene.createObject("template");
    tmpl.isTemplate = true;
    tmpl.tag = "Thing";
    tmpl.addComponent<BoxCollider>().size = {3, 4};
    GameObject& part = scene.createObject("part", &tmpl);
    part.setLocalPosition({2, 0, 0});
    record(part, calls, "part");
    scene.runCreation();
    EXPECT_TRUE(calls.empty()) << "templates are not created";
    GameObject& copy = scene.instantiate(tmpl, {10, 20, 0});
    EXPECT_EQ(copy.tag, "Thing");
    EXPECT_FALSE(copy.isTemplate);
    EXPECT_EQ(copy.getComponent<BoxCollider>()->size, Vec2(3, 4));
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.children()[0]->position(), Vec3(12, 20, 0));
    // The copy's create() has already run when instantiate() returns, without another
    // runCreation(). No activate line is there yet, because no frame has been stepped.
    EXPECT_EQ(calls, (std::vector<std::string>{"part create"}));
    // The template's collider is never found; the copy's is.
    EXPECT_EQ(scene.collision().overlapArea({9, 19}, {11, 21}, ~0u), copy.getComponent<BoxCollider>());
}

// At 60 frames per second 0.15 s is 9 frames and 0.2 s is 12, although neither float is exact, so
// rounding must not cost an extra frame. A wait of 0 s still gives up one frame.
TEST(Scene, SequenceWaitsFollowTheFixedStep) {
    // A wait of s seconds resumes in the first frame at least s after the frame it began in.
    struct Case {
        float seconds;
        int frames;
    };
    for (Case c : {Case{0.0f, 1}, Case{1.0f / 60.0f, 1}, Case{0.15f, 9}, Case{0.2f, 12}, Case{0.5f, 30}}) {
        Scene scene;
        GameObject& o = scene.createObject("o");
        std::vector<std::string> calls;
        Recorder& r = record(o, calls, "r");
        scene.runCreation();
        scene.step(); // frame 0
        std::uint64_t resumedAt = 0;
        // The coroutine is a static function that gets its data as parameters, because those are
        // stored in the coroutine frame. Captures of a temporary lambda would be gone by the time
        // the sequence resumes.
        struct Waiter {
            static Sequence run(Scene& s, float secs, std::uint64_t& at) {
                co_await WaitSeconds{secs};
                at = s.frame();
            }
        };
        // Start inside frame 1's phase by hand: the scene's frame number is 1 now.
        scene.startSequence(r, Waiter::run(scene, c.seconds, resumedAt));
        // Zero can stand for "not resumed yet" because the earliest resume is in frame 2. The
        // longest wait begins in frame 1 and ends in frame 31, so 40 steps are enough, and a
        // sequence that never resumes fails the check below with -1.
        for (int i = 0; i < 40 && resumedAt == 0; ++i) scene.step();
        EXPECT_EQ(static_cast<int>(resumedAt) - 1, c.frames) << "wait " << c.seconds;
    }
}

// The exact comparison needs the time to equal frame count times frame time; adding up 60 rounded
// steps could miss it. A change of rate must not rescale the frames already played: 60 frames at
// 1/60 s and 30 at 1/30 s make 2 s, not 3 s.
TEST(Scene, ANewFrameTimeKeepsTheGameTimeSoFar) {
    Scene scene;
    for (int i = 0; i < 60; ++i) scene.step();
    EXPECT_EQ(scene.time(), 60.0 * static_cast<double>(Scene::kFrameTime));
    scene.setDeltaTime(1.0f / 30.0f);
    EXPECT_EQ(scene.time(), 60.0 * static_cast<double>(Scene::kFrameTime)) << "the coming frame still starts there";
    for (int i = 0; i < 30; ++i) scene.step();
    EXPECT_NEAR(scene.time(), 2.0, 1e-6); // one second at each rate
}

// Deactivating the owner is enough to end its sequence; the object is not destroyed here. The wait
// of 0.1 s is 6 frames, so after 20 steps a surviving sequence would have set the flag.
TEST(Scene, SequenceEndsWithItsObject) {
    Scene scene;
    GameObject& o = scene.createObject("o");
    std::vector<std::string> calls;
    Recorder& r = record(o, calls, "r");
    scene.runCreation();
    bool finished = false;
    struct Waiter {
        static Sequence run(bool& done) {
            co_await WaitSeconds{0.1f};
            done = true;
        }
    };
    SequenceId id = scene.startSequence(r, Waiter::run(finished));
    EXPECT_TRUE(scene.isSequenceRunning(id));
    o.setActive(false);
    for (int i = 0; i < 20; ++i) scene.step();
    EXPECT_FALSE(finished);
    EXPECT_FALSE(scene.isSequenceRunning(id));
}

// Every way a timed sequence ends frees its coroutine frame at once, running the destructors of
// its locals: stopped from outside, stopping itself, finished, ended with its object or its scene.
TEST(Scene, AnEndedSequenceDestroysItsFrameAndItsLocals) {
    // Counts the live guards through a pointer. Copying is deleted, because a copy would lower the
    // counter on destruction without having raised it.
    struct Guard {
        int* alive;
        explicit Guard(int* a) : alive(a) { ++*alive; }
        Guard(const Guard&) = delete;
        ~Guard() { --*alive; }
    };
    struct Runs {
        static Sequence waitTwice(int& alive) {
            Guard guard(&alive);
            co_await WaitSeconds{0.05f};
            co_await WaitSeconds{0.05f};
        }
        // The id is taken by reference because it does not exist yet when the coroutine is
        // created. It is assigned once startSequence() returns, and the body reads it only after
        // its frame waits.
        static Sequence stopSelf(int& alive, Scene& scene, SequenceId& self) {
            Guard guard(&alive);
            co_await WaitFrame{};
            co_await WaitFrame{};
            // The sequence is stopped while its own code is running. If the stop had no effect,
            // the 10 s wait below would keep the guard alive far beyond the few steps the test
            // takes.
            scene.stopSequence(self);
            co_await WaitSeconds{10.0f};
        }
    };
    enum class End { Stopped, StoppedItself, Finished, ObjectDestroyed, SceneGone };
    for (End end : {End::Stopped, End::StoppedItself, End::Finished, End::ObjectDestroyed, End::SceneGone}) {
        // Declared outside the inner block because guards still write to it while the scene is
        // being destroyed.
        int alive = 0;
        {
            Scene scene;
            GameObject& o = scene.createObject("o");
            std::vector<std::string> calls;
            Recorder& r = record(o, calls, "r");
            scene.runCreation();
            SequenceId id = 0;
            id = end == End::StoppedItself ? scene.startSequence(r, Runs::stopSelf(alive, scene, id))
                                           : scene.startSequence(r, Runs::waitTwice(alive));
            // One step is too short for any of the sequences to end: the first wait of 0.05 s
            // takes 3 frames, and stopSelf() has a second frame wait ahead of it.
            scene.step();
            ASSERT_EQ(alive, 1) << static_cast<int>(end) << ": running";
            switch (end) {
            case End::Stopped: scene.stopSequence(id); break;
            case End::StoppedItself:
                for (int i = 0; i < 3; ++i) scene.step();
                break;
            case End::Finished:
                // Two waits of 0.05 s are 3 frames each, so ten more steps run the sequence past
                // its end.
                for (int i = 0; i < 10; ++i) scene.step();
                break;
            case End::ObjectDestroyed:
                // Destruction takes effect at the end of a frame, so the step is needed before the
                // guard can be gone.
                o.destroy();
                scene.step();
                break;
            // Nothing is done here: the scene's destructor at the end of the block has to free the
            // waiting sequence, and only the last check applies.
            case End::SceneGone: break;
            }
            if (end != End::SceneGone) {
                EXPECT_EQ(alive, 0) << static_cast<int>(end);
                EXPECT_FALSE(scene.isSequenceRunning(id)) << static_cast<int>(end);
            }
        }
        EXPECT_EQ(alive, 0) << static_cast<int>(end) << ": after the scene";
    }
}

// The engine takes a clip as given, also one with fewer durations than frames (the loaders refuse
// it): a frame without a duration lasts no time, and nothing is read past the durations.
TEST(Animation, AFrameWithoutADurationLastsNoTime) {
    auto set = std::make_shared<AnimationSet>();
    AnimationClip& clip = set->clips.emplace_back();
    clip.name = "Blink";
    clip.frames = {5, 6, 7};
    // The spare room past the one duration holds long ones, so a read past the end would show.
    clip.frameDurations.assign(8, 1000.0f);
    clip.frameDurations.resize(1);
    clip.frameDurations[0] = 0.1f;
    EXPECT_FLOAT_EQ(clip.length(), 0.1f);
    EXPECT_EQ(clip.frameAt(0.0f), 5);
    EXPECT_EQ(clip.frameAt(0.05f), 5);
    // The first frame ends at 0.1 s. Frames 6 and 7 last no time, so the search passes over 6 and
    // stops at the last one; picture 6 is never shown.
    EXPECT_EQ(clip.frameAt(0.1f), 7) << "past the durations: the last frame";
    EXPECT_EQ(clip.frameAt(50.0f), 7);

    Scene scene;
    Animator& animator = scene.createObject("sprite").addComponent<Animator>();
    animator.clips = set;
    animator.defaultState = "Blink";
    scene.runCreation();
    std::vector<int> shown;
    // Twelve steps of 1/60 s are 0.2 s, twice the clip's length, so playback wraps at least once.
    for (int i = 0; i < 12; ++i) {
        scene.step();
        shown.push_back(animator.currentFrame());
    }
    // Played in a loop, it only ever shows pictures of the clip.
    EXPECT_EQ(shown.front(), 5);
    for (int picture : shown) EXPECT_TRUE(picture == 5 || picture == 7) << picture;
}

// The delay of 0.1 s is 6 frames counted from frame 0. Steps one to six run frames 0 to 5, and the
// seventh step runs frame 6 and makes the call.
TEST(Scene, DelayedCallRunsByName) {
    Scene scene;
    GameObject& o = scene.createObject("o");
    std::vector<std::string> calls;
    Recorder& r = record(o, calls, "r");
    scene.runCreation();
    scene.callLater(r, "DelayedStart", 0.1f);
    for (int i = 0; i < 6; ++i) scene.step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r call DelayedStart"), 0);
    scene.step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r call DelayedStart"), 1);
}

// Both boxes are 4 wide, so at x = 10 there is a gap of 6 between them, and at x = 4 both have an
// edge at x = 2. Only the spike is marked as a trigger, but both objects are told, the spike
// first.
TEST(Scene, TriggerContactsReportEntryThenStayToBothSides) {
    Scene scene;
    std::vector<std::string> calls;
    GameObject& spike = scene.createObject("spike");
    auto& area = spike.addComponent<BoxCollider>();
    area.isTrigger = true;
    area.size = {4, 4};
    record(spike, calls, "spike");
    GameObject& player = scene.createObject("player");
    player.setPosition(Vec2{10, 0});
    player.addComponent<BoxCollider>().size = {4, 4};
    player.addComponent<Rigidbody>();
    record(player, calls, "player");
    scene.runCreation();
    scene.step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "spike enter player"), 0);
    player.setPosition(Vec2{4, 0}); // edges touch: closed overlap counts
    // Drops the lines of the first frame so that only contacts after the move are compared.
    calls.clear();
    scene.step();
    scene.step();
    std::vector<std::string> contacts;
    for (const auto& c : calls)
        if (c.find("enter") != std::string::npos || c.find("stay") != std::string::npos) contacts.push_back(c);
    EXPECT_EQ(contacts, (std::vector<std::string>{"spike enter player", "player enter spike", "spike stay player",
                                                  "player stay spike"}));
}

TEST(Collision, ClosedOverlapAndLayerSets) {
    Scene scene;
    GameObject& o = scene.createObject("wall");
    o.layer = 5;
    o.setPosition(Vec2{10, 10});
    auto& box = o.addComponent<BoxCollider>();
    box.size = {2, 2}; // [9, 11] x [9, 11]
    scene.runCreation();
    CollisionWorld& w = scene.collision();
    EXPECT_EQ(w.overlapArea({11, 11}, {12, 12}, layerBit(5)), &box) << "touching corners overlap";
    EXPECT_EQ(w.overlapArea({11.0001f, 9}, {12, 10}, layerBit(5)), nullptr);
    EXPECT_EQ(w.overlapArea({0, 0}, {20, 20}, layerBit(4)), nullptr);
    // The collider's own flag and the object's active state are switched off one at a time, since
    // either alone must hide the box. The box is enabled again in between to keep the two checks
    // apart.
    box.enabled = false;
    EXPECT_EQ(w.overlapArea({0, 0}, {20, 20}, layerBit(5)), nullptr);
    box.enabled = true;
    o.setActive(false);
    EXPECT_EQ(w.overlapArea({0, 0}, {20, 20}, layerBit(5)), nullptr);
}

// A quarter turn moves the offset (2, 0) to (0, 2), giving the centre (100, 52), and swaps the
// half sizes (4, 2) to (2, 4). Mirroring by the parent turns the offset into (-2, 0), giving x =
// 98, while the half sizes must stay positive.
TEST(Collision, BoxFollowsQuarterTurnsAndMirroring) {
    Scene scene;
    GameObject& parent = scene.createObject("parent");
    GameObject& o = scene.createObject("child", &parent);
    auto& box = o.addComponent<BoxCollider>();
    box.size = {8, 4};
    box.offset = {2, 0};
    scene.runCreation();
    parent.setPosition(Vec2{100, 50});
    o.setLocalRotation(90);
    ColliderBox b = box.bounds();
    EXPECT_EQ(b.center, Vec2(100, 52));
    EXPECT_EQ(b.extents, Vec2(2, 4));
    o.setLocalRotation(0);
    parent.setLocalScale({-1, 1, 1});
    b = box.bounds();
    EXPECT_EQ(b.center, Vec2(98, 50));
    EXPECT_EQ(b.extents, Vec2(4, 2));
}

TEST(Collision, TilemapCellsTouchAtTheirEdges) {
    Scene scene;
    GameObject& o = scene.createObject("tiles");
    auto& map = o.addComponent<TilemapCollider>();
    map.cellSize = {16, 16};
    map.resize(4, 4);
    map.setCell(1, 1, true); // [16, 32] x [16, 32]
    scene.runCreation();
    CollisionWorld& w = scene.collision();
    EXPECT_NE(w.overlapArea({32, 32}, {40, 40}, ~0u), nullptr);
    EXPECT_EQ(w.overlapArea({32.001f, 0}, {40, 40}, ~0u), nullptr);
    EXPECT_NE(w.overlapArea({0, 0}, {16, 16}, ~0u), nullptr);
    EXPECT_EQ(w.overlapArea({0, 0}, {15.99f, 100}, ~0u), nullptr);
    // Coordinates this large fit no int cell index, so the query must cope with them before it
    // picks cells. The y range covers the whole map; only x keeps the area off it.
    EXPECT_EQ(w.overlapArea({-1e30f, -1e30f}, {-1e29f, 1e30f}, ~0u), nullptr);
}

// Holds pointers to earlier objects while creating more, so it relies on objects staying at their
// address as the scene grows.
TEST(Collision, ManyMovingBoxesStayFindable) {
    Scene scene;
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 200; ++i) {
        GameObject& o = scene.createObject("b");
        o.setPosition(Vec2{static_cast<float>(i * 10), 0});
        o.addComponent<BoxCollider>().size = {2, 2};
        boxes.push_back(&o);
    }
    scene.runCreation();
    std::vector<Collider*> found;
    scene.collision().overlapAreaAll({-5, -5}, {5000, 5}, ~0u, found);
    EXPECT_EQ(found.size(), 200u);
    // Strictly rising ids prove two things at once: the results come in a fixed order, and no
    // collider is reported twice.
    for (std::size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1]->colliderId(), found[i]->colliderId());
    for (GameObject* o : boxes) o->setPosition(Vec2{o->position().x, 3000});
    EXPECT_EQ(scene.collision().overlapArea({-5, -5}, {5000, 5}, ~0u), nullptr);
    // Emptied by hand, so the count below does not depend on whether the query appends to the
    // vector or replaces it.
    found.clear();
    scene.collision().overlapAreaAll({-5, 2995}, {5000, 3005}, ~0u, found);
    EXPECT_EQ(found.size(), 200u);
}

// Float ranges accept their bounds in either order and may return both ends. Integer ranges leave
// out the upper bound, except that equal bounds return that value.
TEST(Random, IntervalsAndReversedBounds) {
    Random r(7);
    for (int i = 0; i < 1000; ++i) {
        float f = r.range(2.0f, -3.0f);
        EXPECT_GE(f, -3.0f);
        EXPECT_LE(f, 2.0f);
        int n = r.range(-2, 3);
        EXPECT_GE(n, -2);
        EXPECT_LT(n, 3);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.nextU32(), b.nextU32());
}

// Dividing by a length of zero would give NaN, which compares unequal to everything, so the first
// check would fail.
TEST(Vec2, ZeroNormalisesToZero) {
    EXPECT_EQ(Vec2(0, 0).normalized(), Vec2(0, 0));
    EXPECT_EQ(Vec2(3, 0).normalized(), Vec2(1, 0));
}

} // namespace
} // namespace ledge
