// The dash as the user experiences it: the speeds of the dash table during the dash and at its end,
// its length in frames, the cooldown, the refill, and a dash cut short by death.
#include <gtest/gtest.h>

#include <cmath>

#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

std::vector<std::string> openRoom() {
    std::vector<std::string> rows(19, "..............................");
    rows.push_back("##############################");
    return rows;
}

struct Room {
    Scene scene;
    AsciiLevel level;
    PlayerScenario p;
    Room(bool onGround, Facings facing = Facings::Right)
        : level(buildAsciiLevel(scene, openRoom())),
          p(scene, {240.0f, onGround ? 16.0f : 200.0f}, {.facing = facing}) {
        p.hold({}, 2);
    }
};

const float kDiag = Vec2{1.0f, 1.0f}.normalized().x; // 1/sqrt(2) as the dash computes it

// Frames of one dash: the press frame and nine more hold the dash speed (DashTime 0.15 s is nine
// frames, then one frame more); the eleventh frame is back in Normal with the end speed.
constexpr int kDashFrames = 10;

TEST(PlayerDash, SpeedsDuringAndAtTheEndFollowTheDashTable) {
    struct Case {
        const char* what;
        bool onGround;
        Facings facing;
        PlayerInput held; // with "Dash" pressed on the first frame
        Vec2 during;
        Vec2 end;
    };
    const float d = 240.0f * kDiag, e = 160.0f * kDiag;
    const Case cases[] = {
        {"none, facing right", true, Facings::Right, {}, {240, 0}, {160, 0}},
        {"none, facing left", false, Facings::Left, {}, {-240, 0}, {-160, 0}},
        {"sideways", true, Facings::Right, {.x = -1}, {-240, 0}, {-160, 0}},
        {"up, in the air", false, Facings::Right, {.y = 1}, {0, 240}, {0, 120}},
        {"up, on the ground", true, Facings::Left, {.y = 1}, {-d, d}, {-e, 0.75f * e}},
        {"diagonal up", true, Facings::Right, {.x = 1, .y = 1}, {d, d}, {e, 0.75f * e}},
        {"diagonal down, in the air", false, Facings::Right, {.x = -1, .y = -1}, {-d, -d}, {-d, -d}},
        {"diagonal down, on the ground", true, Facings::Right, {.x = 1, .y = -1}, {2.0f * d, 0}, {160, 0}},
        {"down, in the air", false, Facings::Right, {.y = -1}, {0, -240}, {0, -240}},
        // Reachable only with a jump buffered, or the player would duck; the sign of 0 counts as +1.
        {"down, on the ground", true, Facings::Left, {.y = -1, .jump = true}, {0, 0}, {160, 0}},
    };
    for (const Case& c : cases) {
        Room r(c.onGround, c.facing);
        PlayerInput in = c.held;
        in.dash = true;
        for (int k = 0; k < kDashFrames; ++k) {
            const PlayerFrame& f = r.p.step(in);
            ASSERT_EQ(f.stateName, "Dash") << c.what << ", frame " << k;
            EXPECT_FLOAT_EQ(f.speed.x, c.during.x) << c.what << ", frame " << k;
            EXPECT_FLOAT_EQ(f.speed.y, c.during.y) << c.what << ", frame " << k;
            EXPECT_EQ(f.animation, "Dash");
        }
        const PlayerFrame& end = r.p.step(in);
        EXPECT_EQ(end.stateName, "Normal") << c.what;
        EXPECT_FLOAT_EQ(end.speed.x, c.end.x) << c.what;
        EXPECT_FLOAT_EQ(end.speed.y, c.end.y) << c.what;
    }
}

TEST(PlayerDash, TurnsThePlayerTowardItsHorizontalPart) {
    Room r(true, Facings::Right);
    r.p.step({.x = -1, .y = 1, .dash = true});
    EXPECT_EQ(r.p.last().facing, Facings::Left);
    EXPECT_EQ(r.p.object.localScale().x, -1.0f);
    Room up(false, Facings::Left);
    up.p.step({.y = 1, .dash = true});
    EXPECT_EQ(up.p.last().facing, Facings::Left) << "a vertical dash keeps the facing";
}

TEST(PlayerDash, SquashIsHeldDuringTheDashAndRecoversAfter) {
    Room r(true);
    for (int k = 0; k < kDashFrames; ++k) {
        r.p.step({.dash = true});
        EXPECT_EQ(r.p.last().spriteScale, (Vec2{1.2f, 0.8f})) << k;
    }
    r.p.step();
    EXPECT_FLOAT_EQ(r.p.last().spriteScale.x, 1.16f);

    Room v(false);
    v.p.step({.y = 1, .dash = true});
    EXPECT_EQ(v.p.last().spriteScale, (Vec2{0.8f, 1.2f}));
    Room diag(false);
    diag.p.hold({}, 10); // the squash of leaving LadderClimb at activation recovers first
    diag.p.step({.x = 1, .y = 1, .dash = true});
    EXPECT_EQ(diag.p.last().spriteScale, (Vec2{1.0f, 1.0f})) << "a diagonal dash does not squash";
}

TEST(PlayerDash, CooldownAllowsTheNextDash24FramesAfterTheStart) {
    // 0.4 s counted down by 1/60 s is still positive after 23 frame steps.
    for (int wait : {23, 24}) {
        Room r(true);
        r.p.step({.dash = true});
        r.p.hold({}, wait - 1);
        r.p.step({.dash = true});
        EXPECT_EQ(r.p.last().stateName, wait == 24 ? "Dash" : "Normal") << wait;
        // A refused press is not remembered.
        r.p.hold({.dash = true}, 3);
        EXPECT_EQ(r.p.last().stateName, wait == 24 ? "Dash" : "Normal") << wait;
    }
}

TEST(PlayerDash, ARefillDuringTheDashAllowsADashRightAfterIt) {
    Room r(false);
    r.p.step({.x = 1, .dash = true});
    r.p.hold({}, 3);
    EXPECT_TRUE(r.p.player.UseRefillDash());
    EXPECT_FALSE(r.p.player.UseRefillDash()) << "nothing left to refill";
    r.p.hold({}, kDashFrames - 4);
    EXPECT_EQ(r.p.step().stateName, "Normal");
    EXPECT_EQ(r.p.step({.x = -1, .dash = true}).stateName, "Dash");
}

TEST(PlayerDash, IntoAWallStopsTheHorizontalPartAndTheEndPushesAgain) {
    Scene scene;
    std::vector<std::string> rows = openRoom();
    rows[18][17] = '#'; // a wall whose face is at x = 272, 28 units ahead
    buildAsciiLevel(scene, rows);
    PlayerScenario p(scene, {240.0f, 16.0f});
    p.hold({}, 2);
    p.hold({.dash = true}, kDashFrames);
    EXPECT_EQ(p.last().speed.x, 0.0f);
    EXPECT_EQ(p.last().feet.x, 268.0f);
    EXPECT_EQ(p.step().speed.x, 0.0f) << "the end speed (160, 0) ran into the wall in the same late step";
}

TEST(PlayerDash, DeathStopsTheDashForGood) {
    Room r(false);
    r.p.hold({.x = 1, .dash = true}, 3);
    r.p.player.Die();
    EXPECT_EQ(r.p.player.Speed, (Vec2{0.0f, 0.0f}));
    for (int k = 0; k < 12; ++k) {
        r.p.step({.x = 1});
        EXPECT_EQ(r.p.last().stateName, "Respawn") << k;
        EXPECT_EQ(r.p.last().speed, (Vec2{0.0f, 0.0f})) << k;
    }
}

TEST(PlayerDash, WithoutFacingOrInputItStaysInPlaceWithoutNaN) {
    Room r(false, Facings::None);
    r.p.step({.dash = true});
    EXPECT_EQ(r.p.last().speed, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(r.p.player.dashDirection(), (Vec2{0.0f, 0.0f}));
    r.p.hold({}, kDashFrames);
    EXPECT_TRUE(std::isfinite(r.p.last().speed.x) && std::isfinite(r.p.last().speed.y));
    EXPECT_TRUE(std::isfinite(r.p.last().position.x) && std::isfinite(r.p.last().position.y));
}

} // namespace
} // namespace ledge::test
