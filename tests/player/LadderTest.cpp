// Ladders: taking one at its bottom and from above, climbing, hopping off the top, stepping off at
// the bottom, letting go, and the column rules of the search.
#include <gtest/gtest.h>

#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// A ladder column at x [80, 96] (centre line 88) from the floor (top 16) to one tile above the
// upper floor on its right (top 80), so the hop at the top lands on it.
const std::vector<std::string> kLadder = {
    "...........", "...........", "...........", ".....H.....", ".....H#####",
    ".....H.....", ".....H.....", ".....H.....", "###########",
};

constexpr float kCentre = 88.0f;
constexpr float kFloor = 16.0f;
constexpr float kUpper = 80.0f;

struct LadderLevel {
    Scene scene;
    AsciiLevel level;
    PlayerScenario p;
    explicit LadderLevel(Vec2 feet, const std::vector<std::string>& rows = kLadder)
        : level(buildAsciiLevel(scene, rows)), p(scene, feet) {
        p.hold({}, 2);
    }
};

TEST(PlayerLadder, TakenFromTheFloorClimbedAndLeftWithAHopOntoTheUpperFloor) {
    LadderLevel l({kCentre - 4.0f, kFloor});
    l.p.step({.y = 1});
    EXPECT_EQ(l.p.last().stateName, "LadderClimb");
    EXPECT_EQ(l.p.last().position.x, kCentre) << "snapped onto the centre line";
    EXPECT_EQ(l.p.last().speed.y, 0.0f);
    EXPECT_EQ(l.p.last().animation, "LadderClimb");
    EXPECT_EQ(l.p.animator.getFloat("LadderSpeed", 99.0f), 1.0f);

    const float y0 = l.p.last().feet.y;
    l.p.hold({.y = 1}, 10);
    EXPECT_EQ(l.p.last().feet.y, y0 + 10.0f) << "60 units/s, reached within one frame";
    EXPECT_EQ(l.p.last().speed.x, 0.0f);

    // Past the last rung (the ladder ends at 96): a jump off the top.
    ASSERT_TRUE(l.p.stepUntil({.y = 1}, 120, [](const PlayerFrame& f) { return f.stateName == "Normal"; }));
    EXPECT_EQ(l.p.last().speed.y, 135.0f);
    EXPECT_EQ(l.p.last().feet.y, kUpper + 1.0f + 2.0f)
        << "hopped when the point half a tile above left the ladder";
    ASSERT_TRUE(l.p.stepUntil({.x = 1, .y = 1}, 120, [](const PlayerFrame& f) { return f.onGround; }));
    EXPECT_EQ(l.p.last().feet.y, kUpper);
    EXPECT_EQ(l.p.last().stateName, "Normal");
}

TEST(PlayerLadder, ClimbingDownOntoTheFloorStepsOffWithoutAJump) {
    LadderLevel l({kCentre - 4.0f, kFloor});
    l.p.step({.y = 1});
    l.p.hold({.y = 1}, 20);
    l.p.step({});
    EXPECT_EQ(l.p.last().stateName, "LadderClimb");
    EXPECT_EQ(l.p.last().speed.y, 0.0f) << "no input: the player hangs still";
    EXPECT_EQ(l.p.animator.getFloat("LadderSpeed", 99.0f), 0.0f);
    l.p.step({.y = -1});
    EXPECT_EQ(l.p.animator.getFloat("LadderSpeed", 99.0f), -1.0f);
    ASSERT_TRUE(
        l.p.stepUntil({.y = -1}, 120, [](const PlayerFrame& f) { return f.stateName != "LadderClimb"; }));
    EXPECT_EQ(l.p.last().stateName, "Normal");
    EXPECT_EQ(l.p.last().feet.y, kFloor);
    EXPECT_LE(l.p.last().speed.y, 0.0f);
    // The exit's (1.2, 0.8) is replaced by the landing squash of the same frame's late step.
    EXPECT_EQ(l.p.last().spriteScale.x, 1.35f - 0.04f);
}

TEST(PlayerLadder, TakenFromAboveByPressingDownWhileDroppingPastItsTop) {
    LadderLevel l({100.0f, kUpper});
    ASSERT_TRUE(l.p.stepUntil({.x = -1}, 60, [](const PlayerFrame& f) { return !f.onGround; }));
    ASSERT_TRUE(l.p.stepUntil({}, 60, [](const PlayerFrame& f) { return f.speed.x == 0.0f; }));
    l.p.step({.y = -1});
    EXPECT_EQ(l.p.last().stateName, "LadderClimb");
    EXPECT_EQ(l.p.last().position.x, kCentre);
    ASSERT_TRUE(
        l.p.stepUntil({.y = -1}, 200, [](const PlayerFrame& f) { return f.stateName != "LadderClimb"; }));
    EXPECT_EQ(l.p.last().feet.y, kFloor);
}

TEST(PlayerLadder, JumpLeavesWithAJumpAndDownWithJumpLetsGo) {
    struct Case {
        PlayerInput press;
        bool jumps;
    };
    for (Case c : {Case{{.jump = true}, true}, Case{{.y = -1, .jump = true}, false}}) {
        LadderLevel l({kCentre - 4.0f, kFloor});
        l.p.step({.y = 1});
        l.p.hold({.y = 1}, 20);
        l.p.step({});
        l.p.step(c.press);
        EXPECT_EQ(l.p.last().stateName, "Normal");
        EXPECT_EQ(l.p.last().speed.y > 0.0f, c.jumps);
    }
}

TEST(PlayerLadder, AJumpPressedJustBeforeTakingTheLadderIsDropped) {
    LadderLevel l({kCentre - 4.0f, kFloor});
    l.p.hold({.jump = true}, 4); // a ground jump beside the ladder
    l.p.step({});
    l.p.step({.y = 1, .jump = true}); // in the air: a new press in the frame the ladder is taken
    EXPECT_EQ(l.p.last().stateName, "LadderClimb");
    l.p.step({.y = 1});
    EXPECT_EQ(l.p.last().stateName, "LadderClimb") << "the entry cleared the buffer";
}

TEST(PlayerLadder, HeldVerticalInputDoesNotSearchAgain) {
    // Up held since before the first Normal frame: the input never changes, so no search.
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kLadder);
    PlayerScenario p(scene, {kCentre - 4.0f, kFloor});
    p.hold({.y = 1}, 30);
    EXPECT_EQ(p.last().stateName, "Normal");
    p.step({});
    EXPECT_EQ(p.step({.y = 1}).stateName, "LadderClimb");
}

TEST(PlayerLadder, ColumnRulesOfTheSearch) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Vec2 feet;
        PlayerInput press;
        bool takes;
    };
    const Case cases[] = {
        {"a ladder two tiles wide",
         {"......", "..HH..", "..HH..", "######"},
         {36.0f, 16.0f},
         {.y = 1},
         false},
        {"a solid tile half a tile above",
         {"......", "..#...", "..H...", "######"},
         {36.0f, 16.0f},
         {.y = 1},
         false},
        {"beyond ex + 2 of the centre line",
         {"......", "..H...", "..H...", "######"},
         {29.0f, 16.0f},
         {.y = 1},
         false},
        {"within ex + 2 of the centre line",
         {"......", "..H...", "..H...", "######"},
         {34.0f, 16.0f},
         {.y = 1},
         true},
    };
    for (const Case& c : cases) {
        Scene scene;
        buildAsciiLevel(scene, c.rows);
        PlayerScenario p(scene, c.feet);
        p.hold({}, 2);
        EXPECT_EQ(p.step(c.press).stateName == "LadderClimb", c.takes) << c.what;
    }
}

TEST(PlayerLadder, ALevelStartInFrontOfALadderBeginsOnIt) {
    LadderLevel on({kCentre, kFloor + 16.0f});
    EXPECT_EQ(on.p.last().stateName, "LadderClimb");
    EXPECT_EQ(on.p.last().speed.y, 0.0f) << "no gravity on the ladder";
    LadderLevel off({40.0f, kFloor});
    EXPECT_EQ(off.p.frames()[0].stateName, "Normal") << "away from a ladder, Normal from the first frame";
}

} // namespace
} // namespace ledge::test
