#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/EnemyKit.h"

namespace ledge::test {
namespace {

using States = WallCrawlerEnemy::States;

const char* name(States s) {
    switch (s) {
    case States::Normal:
        return "Normal";
    case States::Up:
        return "Up";
    case States::Down:
        return "Down";
    case States::Left:
        return "Left";
    case States::Right:
        return "Right";
    case States::Death:
        return "Death";
    }
    return "?";
}

// The side the surface of a crawling state lies on.
Vec2 surfaceSide(States s) {
    switch (s) {
    case States::Up:
        return {0, -1};
    case States::Down:
        return {0, 1};
    case States::Left:
        return {1, 0};
    case States::Right:
        return {-1, 0};
    default:
        return {0, 0};
    }
}

// Where the crawler was and how it was turned right after each change of state.
struct Turn {
    States state;
    Vec2 position;
    float rotation;
};

// Steps until the crawler has turned `corners` times, checking on every frame that it clings to the
// surface of its state and never sinks into the geometry.
std::vector<Turn> crawlCorners(Scene& scene, WallCrawlerEnemy& c, int corners, int maxFrames = 1200) {
    std::vector<Turn> turns;
    States last = c.state();
    for (int f = 0; f < maxFrames && static_cast<int>(turns.size()) < corners; ++f) {
        scene.step();
        EXPECT_FALSE(healthOf(c).dead) << "frame " << f;
        EXPECT_FALSE(c.CollisionSelf(kSolid)) << "frame " << f << " in " << name(c.state());
        if (c.state() != States::Normal) {
            EXPECT_TRUE(c.CheckColInDir(surfaceSide(c.state()), kSolid))
                << "frame " << f << " in " << name(c.state());
        }
        if (c.state() != last && last != States::Normal)
            turns.push_back({c.state(), pos(c), c.gameObject().rotation()});
        last = c.state();
    }
    return turns;
}

void expectTurns(const std::vector<Turn>& got, const std::vector<Turn>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(name(got[i].state), std::string(name(want[i].state))) << "corner " << i;
        EXPECT_EQ(got[i].position, want[i].position)
            << "corner " << i << " at (" << got[i].position.x << ", " << got[i].position.y << ")";
        EXPECT_EQ(got[i].rotation, want[i].rotation) << "corner " << i;
    }
}

// A 32 x 32 block floating in the air, from (64, 48) to (96, 80); the crawler starts on its top.
const std::vector<std::string> kBlock = {
    "..........", //
    "..........", //
    "....##....", //
    "....##....", //
    "..........", //
    "..........", //
    "..........", //
};

TEST(WallCrawler, GoesOnceRoundAFreeStandingBlock) {
    Scene scene;
    buildAsciiLevel(scene, kBlock);
    WallCrawlerEnemy& c = addCrawler(scene, {72, 84}, {.moveX = 1});
    // Each outer corner wraps the crawler round the edge it reached: its centre ends level with the
    // surface it left, its side against the new one.
    expectTurns(crawlCorners(scene, c, 4), {
                                               {States::Right, {100, 80}, -90}, // down the right face
                                               {States::Down, {96, 44}, 180},   // along the underside
                                               {States::Left, {60, 48}, 90},    // up the left face
                                               {States::Up, {64, 84}, 0},       // back on the top
                                           });
    EXPECT_EQ(c.moveX, 1);
    EXPECT_EQ(c.moveY, 0);
    stepFrames(scene, 5);
    EXPECT_GT(pos(c).x, 64.0f) << "crawls on along the top";
}

// A corner move squashes the sprite to (1.2, 0.8) and starts the crawl over from rest: the squash
// is gone five frames later and the full 70 units per second are reached in the fifth frame.
TEST(WallCrawler, ACornerSquashesAndRestartsTheCrawl) {
    Scene scene;
    buildAsciiLevel(scene, kBlock);
    WallCrawlerEnemy& c = addCrawler(scene, {72, 84}, {.moveX = 1});
    for (int f = 0; f < 600 && c.state() != States::Right; ++f) scene.step();
    ASSERT_EQ(c.state(), States::Right);
    // Squashed in the frame handler, relaxed once already by the late step of the same frame.
    EXPECT_FLOAT_EQ(c.SpriteScale.x, 1.2f - 0.04f);
    EXPECT_FLOAT_EQ(c.SpriteScale.y, 0.8f + 0.04f);
    for (int k = 1; k <= 5; ++k) {
        scene.step();
        EXPECT_EQ(c.state(), States::Right);
        EXPECT_EQ(c.SpriteScale == (Vec2{1.0f, 1.0f}), k == 5) << "frame " << k;
        EXPECT_EQ(std::fabs(c.Speed.y) == 70.0f, k == 5) << "frame " << k << ": " << c.Speed.y;
    }
}

// A room whose inside runs from (16, 16) to (144, 80).
const std::vector<std::string> kRoom = {
    "##########", //
    "#........#", //
    "#........#", //
    "#........#", //
    "#........#", //
    "##########", //
};

TEST(WallCrawler, GoesOnceRoundTheInsideOfARoom) {
    Scene scene;
    buildAsciiLevel(scene, kRoom);
    WallCrawlerEnemy& c = addCrawler(scene, {72, 20}, {.moveX = 1});
    // Each inner corner stands the crawler on the wall ahead, one unit off the surface it leaves.
    expectTurns(crawlCorners(scene, c, 4), {
                                               {States::Left, {140, 21}, 90},  // up the right wall
                                               {States::Down, {139, 76}, 180}, // along the ceiling
                                               {States::Right, {20, 75}, -90}, // down the left wall
                                               {States::Up, {21, 20}, 0},      // back on the floor
                                           });
}

TEST(WallCrawler, AWideBoxClearsTheSurfaceItLeavesAtInnerCorners) {
    // 12 x 6 on the floor: at the wall it turns into 6 x 12, so a rise of one unit would leave it
    // five units inside the floor, where its crush check would kill it.
    Scene scene;
    buildAsciiLevel(scene, kRoom);
    WallCrawlerEnemy& c = addCrawler(scene, {72, 19}, {.size = {12, 6}, .moveX = 1});
    const std::vector<Turn> turns = crawlCorners(scene, c, 4);
    ASSERT_EQ(turns.size(), 4u);
    EXPECT_EQ(turns[0].state, States::Left);
    EXPECT_EQ(turns[0].position, (Vec2{141, 23}))
        << "risen by 6 - 3 + 1 = 4: its bottom one unit above the floor";
    EXPECT_EQ(turns[3].state, States::Up);
}

TEST(WallCrawler, AnOuterCornerItsTurnedBoxCannotReachLeavesItAsItWas) {
    // 8 x 16 on the block's top: lowered by half its width and turned, the box is 16 x 8 and lies
    // wholly above the top, so the snap toward the block's side never meets it. The snap gives up
    // after its bound and the crawler keeps its place, turn and travel instead of lying on the top
    // turned as if it clung to the side.
    Scene scene;
    buildAsciiLevel(scene, kBlock);
    WallCrawlerEnemy& c = addCrawler(scene, {72, 88}, {.size = {8, 16}, .moveX = 1});
    for (int f = 0; f < 90; ++f) {
        scene.step();
        ASSERT_EQ(name(c.state()), std::string(name(States::Up))) << "frame " << f;
        ASSERT_EQ(c.gameObject().rotation(), 0.0f) << "frame " << f;
        ASSERT_EQ(pos(c).y, 88.0f) << "frame " << f;
        ASSERT_EQ(c.moveX, 1) << "frame " << f;
    }
    EXPECT_GT(pos(c).x, 100.0f) << "past the edge it glides straight on, as off any surface";
}

TEST(WallCrawler, AttachesToTheFirstSolidSideAndIgnoresOneWayPlatforms) {
    struct Case {
        std::vector<std::string> rows;
        Vec2 center;
        States expected;
    };
    // Surfaces one unit away are found; the order is floor, ceiling, right wall, left wall.
    const std::vector<Case> cases = {
        {{"....", "....", "####"}, {24, 20}, States::Up},
        {{"####", "....", "...."}, {24, 28}, States::Down},
        {{"...#", "...#", "...#"}, {44, 24}, States::Left},
        {{"#...", "#...", "#..."}, {20, 24}, States::Right},
        {{"#...", "#...", "####"}, {20, 20}, States::Up},
        {{"....", "....", "===="}, {24, 20}, States::Normal},
        {{"....", "....", "...."}, {24, 24}, States::Normal},
    };
    for (const Case& k : cases) {
        Scene scene;
        buildAsciiLevel(scene, k.rows);
        WallCrawlerEnemy& c = addCrawler(scene, k.center, {.moveX = 1});
        stepFrames(scene, 3);
        EXPECT_EQ(name(c.state()), std::string(name(k.expected))) << k.rows[2] << " at " << k.center.x;
        if (k.expected == States::Normal) {
            EXPECT_EQ(pos(c), k.center) << "a crawler without a surface stays put";
        }
    }
}

TEST(WallCrawler, WithoutADirectionItStaysWhereItAttached) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "##########"});
    WallCrawlerEnemy& c = addCrawler(scene, {72, 20});
    stepFrames(scene, 60);
    EXPECT_EQ(c.state(), States::Up);
    EXPECT_EQ(pos(c), (Vec2{72, 20}));
}

TEST(WallCrawler, DiesWhenPushedIntoSolidAndThenStopsForGood) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "##########"});
    WallCrawlerEnemy& c = addCrawler(scene, {72, 20}, {.moveX = 1});
    Health& h = healthOf(c);
    h.OnDeathEvent.add(c.gameObject(), "WallCrawlerEnemy", "Die");
    h.DieEventsAfterTime = 0.0f;
    stepFrames(scene, 10);
    c.gameObject().setPosition(Vec2{72, 18}); // shoved two units into the floor
    scene.step();
    EXPECT_TRUE(h.dead) << "9999 damage in the same late step";
    stepFrames(scene, 2);
    EXPECT_EQ(c.state(), States::Death);
    EXPECT_FALSE(c.myCollider->enabled);
    EXPECT_EQ(c.animator->currentState(), "Death");
    const Vec2 at = pos(c);
    stepFrames(scene, 30);
    EXPECT_EQ(pos(c), at);
    EXPECT_EQ(c.Speed, (Vec2{0, 0}));
}

TEST(WallCrawler, MissingSpriteHolderAnimatorOrHealthAreOneLineEachAndItCrawlsOn) {
    Scene scene;
    buildAsciiLevel(scene, {"..........", "##########"});
    WallCrawlerEnemy& c = addCrawler(scene, {40, 20}, {.moveX = 1});
    scene.destroy(*c.SpriteHolder); // takes the animator with it
    c.gameObject().getComponent<Health>()->enabled = false;
    scene.step();
    // A crawler without Health: the crush check has nothing to damage.
    GameObject& bare = scene.createObject("bare");
    bare.setPosition(Vec2{120, 18});
    bare.addComponent<BoxCollider>().size = {8, 8};
    auto& unhurt = bare.addComponent<WallCrawlerEnemy>();
    unhurt.solid_layer = kSolid;
    unhurt.Facing = Facings::Left;
    scene.runCreation();
    stepFrames(scene, 30);
    EXPECT_GT(pos(c).x, 40.0f);
    EXPECT_EQ(scene.log().count("This enemy has no SpriteHolder"), 2u) << "one line per crawler";
    EXPECT_EQ(scene.log().count("This enemy has no animator"), 2u);
    EXPECT_EQ(scene.log().count("This enemy has no Health component"), 1u);
}

} // namespace
} // namespace ledge::test
