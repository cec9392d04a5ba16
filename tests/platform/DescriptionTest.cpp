// A component's description drives generic access to its live fields, event-list dispatch, the
// re-aiming of references on copy and the name of its state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Description.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"

namespace ledge {
namespace {

// The static table is built once and has one address, which the operations test relies on when it
// compares pointers. The values 0 and 3 leave a gap, so a name must be looked up by value, not by
// position.
const EnumInfo& moodNames() {
    static const EnumInfo names{"Mood", {{"Calm", 0}, {"Cross", 3}}};
    return names;
}

// A component with one member for each kind of description the tests use: plain fields, an enum,
// references, an event list, a described vector of references and a vector that copies must not
// keep.
class Gadget : public Component {
public:
    LEDGE_COMPONENT(Gadget)
    enum class Mood : std::int32_t { Calm = 0, Cross = 3 };

    float speed = 2.5f;
    std::int32_t count = 1;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<SpriteRenderer> sprite;
    EventList onPoke;
    std::vector<Ref<GameObject>> seen;
    // Starts non-empty so that its clearing on a copy can be seen.
    std::vector<int> scratch{1, 2};
    int poked = 0;
    float lastFloat = 0.0f;

    void poke() { ++poked; }
    void push(float by) { lastFloat = by; }
    void setMood(Mood m) { mood = m; }

    // The order of the field and operation calls matters: the tests below index the resulting
    // lists by position.
    void describe(Describer& d) override {
        d.about("a test gadget");
        d.field("speed", speed, "units/s", Opt().atLeast(0));
        d.field("count", count, "how many", Opt().between(-1, 1));
        d.field("mood", mood, "temper", Opt().named(moodNames()));
        d.field("target", target, "followed object");
        d.field("sprite", sprite, "drawn picture");
        d.field("onPoke", onPoke, "called on a poke");
        // Described for the re-aiming on copy but not listed as a field, so fieldsOf leaves it
        // out; the same holds for scratch.
        d.reference("seen", seen);
        d.clearedOnCopy("scratch", scratch);
        d.operation("Poke", *this, &Gadget::poke, "pokes");
        d.operation("Push", *this, &Gadget::push, "pushes");
        // The name table makes this operation report an Enum argument, though the call itself
        // passes a plain integer.
        d.operation("SetMood", *this, &Gadget::setMood, "changes the mood", &moodNames());
        d.state(mood, moodNames());
    }
};

TEST(Description, ReadsAndWritesLiveFieldsByName) {
    Scene scene;
    GameObject& o = scene.createObject("g");
    Gadget& g = o.addComponent<Gadget>();
    GameObject& other = scene.createObject("other");
    SpriteRenderer& picture = other.addComponent<SpriteRenderer>();

    // The entries refer to the live members of g, so a write through one of them changes the
    // component itself.
    const std::vector<FieldRef> fields = fieldsOf(g);
    std::vector<std::string> names;
    for (const FieldRef& f : fields) names.emplace_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "count", "mood", "target", "sprite", "onPoke"}));
    EXPECT_EQ(fields[0].type, FieldType::Float);
    EXPECT_EQ(*fields[0].options.min, 0.0);
    EXPECT_EQ(*fields[1].options.max, 1.0);
    EXPECT_STREQ(fields[4].componentType, "SpriteRenderer");
    EXPECT_STREQ(aboutOf(g), "a test gadget");

    // Typed access where the type is plain, the common form everywhere.
    ASSERT_NE(fields[0].as<float>(), nullptr);
    *fields[0].as<float>() = 4.0f;
    EXPECT_EQ(g.speed, 4.0f);
    // Asking for a type other than the field's own gives null instead of a reinterpreted value.
    EXPECT_EQ(fields[0].as<std::int32_t>(), nullptr);

    FieldValue v;
    v.i = 3;
    // An empty string means the write succeeded; otherwise the string says what was wrong.
    EXPECT_EQ(findField(g, "mood")->write(v), "");
    EXPECT_EQ(g.mood, Gadget::Mood::Cross);
    FieldValue back;
    findField(g, "mood")->read(back);
    EXPECT_EQ(back.i, 3);

    // A component reference is set from an object and reads back as that object.
    v.object = &other;
    // The value holds a GameObject, while the field refers to a SpriteRenderer: the write looks
    // the component up on that object, and the read gives back the component's owner.
    EXPECT_EQ(findField(g, "sprite")->write(v), "");
    EXPECT_EQ(g.sprite.get(), &picture);
    findField(g, "sprite")->read(back);
    EXPECT_EQ(back.object, &other);
    // This object carries just the Gadget, so the lookup fails and the message names both the
    // object and the component type.
    v.object = &o;
    EXPECT_EQ(findField(g, "sprite")->write(v), "object 'g' has no SpriteRenderer");
    EXPECT_FALSE(findField(g, "nothing").has_value());
}

TEST(Description, DispatchesOperationsWithTheirArguments) {
    Scene scene;
    GameObject& o = scene.createObject("g");
    Gadget& g = o.addComponent<Gadget>();
    // The result tells whether an operation of that name exists; the unknown name below gives
    // false.
    EXPECT_TRUE(g.call("Poke", EventArg::none()));
    EXPECT_TRUE(g.call("Push", EventArg::ofFloat(1.5f)));
    EXPECT_TRUE(g.call("SetMood", EventArg::ofInt(3)));
    EXPECT_FALSE(g.call("Nothing", EventArg::none()));
    EXPECT_EQ(g.poked, 1);
    EXPECT_EQ(g.lastFloat, 1.5f);
    // The state name comes from the mood field, which SetMood has just set to 3.
    EXPECT_STREQ(stateNameOf(g), "Cross");

    const std::vector<OperationInfo> ops = operationsOf(g);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].arg, OperationInfo::Arg::None);
    EXPECT_EQ(ops[1].arg, OperationInfo::Arg::Float);
    EXPECT_EQ(ops[2].arg, OperationInfo::Arg::Enum);
    EXPECT_EQ(ops[2].values, &moodNames());
}

// References into the template's own tree must point at the matching objects of the copy, while
// those to objects outside it stay as they are.
TEST(Description, CopiesAimEveryDescribedReferenceAtTheCopy) {
    Scene scene;
    GameObject& pattern = scene.createObject("pattern");
    pattern.isTemplate = true;
    GameObject& child = scene.createObject("child", &pattern);
    child.addComponent<SpriteRenderer>();
    GameObject& outside = scene.createObject("outside");
    Gadget& g = pattern.addComponent<Gadget>();
    g.target.reset(&child);
    g.sprite.reset(child.getComponent<SpriteRenderer>());
    g.onPoke.add(child, "", "Poke");
    g.seen = {Ref<GameObject>(&child), Ref<GameObject>(&outside)};

    GameObject& copy = scene.instantiate(pattern, Vec3());
    const Gadget& c = *copy.getComponent<Gadget>();
    // The pattern has a single child, so the copy's first child is that child's counterpart.
    GameObject* copiedChild = copy.children().front();
    EXPECT_EQ(c.target.get(), copiedChild);
    EXPECT_EQ(c.sprite.get(), copiedChild->getComponent<SpriteRenderer>());
    EXPECT_EQ(c.onPoke.entries.front().target.get(), copiedChild);
    EXPECT_EQ(c.seen[0].get(), copiedChild);
    EXPECT_EQ(c.seen[1].get(), &outside); // outside the template: kept
    EXPECT_TRUE(c.scratch.empty());
    // Clearing touches the copy alone; the template keeps its two values.
    EXPECT_EQ(g.scratch.size(), 2u);
}

} // namespace
} // namespace ledge
