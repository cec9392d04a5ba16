/*
 * Checks what spikes, springs, dash refills and health potions do to a player that touches them.
 * Some tests put the object at (500, 500), far from the player, and call OnPlayerTrigger directly,
 * so that call is the only contact and the speed can be chosen by hand. The others build a room
 * from rows of text and let scripted input carry the player into the trigger area through ordinary
 * frame steps. Results are read from the player's state, speed or health, from the object itself
 * and from the log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FlowWorld.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

using Dir = Spike::Directions;

// F is in the same column as ^, so a player dropped there falls straight onto the spike. The
// floor's surface is at y = 16.
const std::vector<std::string> kRoom = {
    "#..................#", "#..................#", "#....F.............#",
    "#..................#", "#.W..^..L..........#", "####################",
};

// A spike's trigger area on the floor of a marker tile: its lower half.
Vec2 floorSpikeAt(const AsciiLevel& level, char marker) {
    // The marker gives the tile's lower left corner, so this is the centre of a 16 x 8 box; in
    // kRoom it covers y 16 to 24.
    return level.marker(marker) + Vec2{8, 4};
}

// Reads the current state and not a record of deaths: a player whose respawn has finished is back
// in Normal and counts as alive, so the question has to be asked before that.
bool isDead(const PlayerScenario& p) {
    return p.player.isIn(Player::States::Respawn);
}

// ---- spikes

TEST(Spike, KillsOnlyAPlayerMovingAgainstItsPoints) {
    struct Case {
        Dir direction;
        Vec2 speed;
        bool kills;
    };
    // Each direction looks at one axis, and zero does not count: Up needs y below 0, Down y above
    // 0, Left x above 0, Right x below 0. So {50, 1} is harmless on Up despite its sideways speed,
    // and {-1, -9} is harmless on Left despite the fall. The value 7 matches no direction and
    // kills nobody.
    const Case cases[] = {
        {Dir::Up, {0, -1}, true},
        {Dir::Up, {0, 0}, false},
        {Dir::Up, {50, 1}, false},
        {Dir::Down, {0, 1}, true},
        {Dir::Down, {0, -1}, false},
        {Dir::Left, {1, 0}, true},
        {Dir::Left, {-1, -9}, false},
        {Dir::Right, {-1, 0}, true},
        {Dir::Right, {1, 0}, false},
        {Dir::Right, {0, 0}, false},
        {static_cast<Dir>(7), {-1, -1}, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        addManager(scene);
        Spike& spike = addSpike(scene, {500, 500}, {16, 8}, c.direction);
        PlayerScenario p(scene, {0, 0});
        p.step();
        // Set directly before the call with no step between, so gravity and ground contact cannot
        // change the value under test.
        p.player.Speed = c.speed;
        spike.OnPlayerTrigger(p.player);
        EXPECT_EQ(isDead(p), c.kills)
            << "direction " << static_cast<int>(c.direction) << " speed " << c.speed.x << ", " << c.speed.y;
    }
}

TEST(SpikeRun, LandingOnAnUpwardSpikeKillsButWalkingPastItDoesNot) {
    {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kRoom);
        addManager(scene);
        addSpike(scene, floorSpikeAt(level, '^'), {16, 8}, Dir::Up);
        PlayerScenario p(scene, level.feet('F'));
        ASSERT_TRUE(
            p.stepUntil({}, 60, [](const PlayerFrame& f) { return f.state == Player::States::Respawn; }));
        EXPECT_GT(p.last().feet.y, 16.0f) << "killed on the way down, before landing";
        EXPECT_EQ(scene.log().count("Player Dead"), 1u);
    }
    {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kRoom);
        addManager(scene);
        addSpike(scene, floorSpikeAt(level, '^'), {16, 8}, Dir::Up);
        PlayerScenario p(scene, level.feet('W'));
        p.hold({.x = 1}, 60);
        EXPECT_GT(p.last().feet.x, level.feet('^').x + 16.0f) << "walked over it";
        p.hold({}, 30); // and standing still on one is harmless too
        p.placeFeet(level.feet('^'));
        p.hold({}, 30);
        EXPECT_FALSE(isDead(p));
        EXPECT_FALSE(scene.log().contains("Player Dead"));
    }
}

TEST(SpikeRun, RunningIntoASpikeFacingLeftKillsButWalkingAwayWhileTouchingDoesNot) {
    // Walking right gives an x speed above 0, against the points; walking left starts in contact
    // but with x below 0, so touching alone is shown not to kill.
    for (int walk : {1, -1}) {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kRoom);
        addManager(scene);
        const Vec2 tile = level.marker('L');
        addSpike(scene, tile + Vec2{4, 8}, {8, 16}, Dir::Left); // the left half of the tile
        // Just touching its points when walking away, a few tiles left of it when running in.
        PlayerScenario p(scene, walk > 0 ? Vec2{tile.x - 40, 16} : Vec2{tile.x - 4, 16});
        p.hold({.x = walk}, 40);
        EXPECT_EQ(isDead(p), walk > 0) << "walking " << walk;
    }
}

TEST(Spike, SnapsToWholeUnitsAndSetsItsLookUpAfterATenthOfASecond) {
    struct Case {
        Dir direction;
        bool flipped;
        float rotation;
        bool setUp;
    };
    // Down is shown by mirroring the picture and the sideways directions by turning it. The value
    // 9 matches no direction, so the look stays as it was and setUp() remains false.
    for (const Case& c :
         {Case{Dir::Up, false, 0, true}, Case{Dir::Down, true, 0, true}, Case{Dir::Left, false, 90, true},
          Case{Dir::Right, false, 270, true}, Case{static_cast<Dir>(9), false, 0, false}}) {
        Scene scene;
        Spike& spike = addSpike(scene, {10.5f, 3.5f}, {16, 8}, c.direction);
        scene.step();
        EXPECT_EQ(spike.gameObject().position(), Vec3(10, 4, 1)) << "ties to even, depth 1";
        // Three frames have run after this, short of the 6 that 0.1 s takes at 60 frames a second;
        // the ten further down bring the total to 13.
        stepFrames(scene, 2);
        EXPECT_FALSE(spike.setUp());
        stepFrames(scene, 10);
        const int d = static_cast<int>(c.direction);
        EXPECT_EQ(spike.setUp(), c.setUp) << d;
        EXPECT_EQ(spike.Sprite->flipY, c.flipped) << d;
        EXPECT_EQ(spike.gameObject().rotation(), c.rotation) << d;
    }
}

TEST(Spike, KillsBeforeItsLookIsSetUpAndWithoutASprite) {
    Scene scene;
    addManager(scene);
    GameObject& o = addTriggerArea(scene, {500, 500}, {16, 8}, "bare spike");
    Spike& spike = o.addComponent<Spike>();
    spike.direction = Dir::Down;
    scene.runCreation();
    EXPECT_TRUE(scene.log().contains("There is no sprite renderer attached/Assigned to this spike"));
    PlayerScenario p(scene, {0, 0});
    p.step();
    // Only one frame has run, so the look is still pending and the kill below cannot depend on it.
    ASSERT_FALSE(spike.setUp());
    p.player.Speed = {0, 10};
    spike.OnPlayerTrigger(p.player);
    EXPECT_TRUE(isDead(p));
    stepFrames(scene, 10);
    EXPECT_TRUE(spike.setUp()) << "a missing sprite leaves nothing to mirror";
}

TEST(Spike, ADeadPlayerIsNotKilledAgain) {
    Scene scene;
    addManager(scene);
    Spike& spike = addSpike(scene, {500, 500}, {16, 8}, Dir::Up);
    PlayerScenario p(scene, {0, 0});
    p.step();
    p.player.Die();
    // This speed would kill a living player on an upward spike. It is set after Die, so it is what
    // the spike sees, and the single log line comes from Die itself.
    p.player.Speed = {0, -50};
    spike.OnPlayerTrigger(p.player);
    EXPECT_EQ(scene.log().count("Player Dead"), 1u);
}

// ---- springs

const std::vector<std::string> kShaft = {
    "#........#", "#........#", "#........#", "#........#", "#...P....#", "##########",
};

TEST(SpringRun, ARisingPlayerPassesThroughAndAFallingOneIsThrownUp) {
    for (bool usable : {true, false}) {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kShaft);
        const Vec2 feet = level.feet('P');
        // The box covers y 40 to 44 and the feet start at 16, so a peak above 44 means that the
        // feet cleared its top edge.
        Spring& spring = addSpring(scene, {feet.x, 42}, {16, 4}); // 10 units above the player's head
        spring.playerCanUse = usable;
        PlayerScenario p(scene, feet);
        p.step();
        float highest = 0.0f;
        const bool bounced = p.stepUntil({.jump = true}, 90, [&](const PlayerFrame& f) {
            // Recorded inside the condition because stepUntil stops at the bounce, and the rise
            // through the spring comes before that.
            highest = std::max(highest, f.feet.y);
            // The exact comparison works because the spring assigns this very value; the run with
            // the unusable spring also shows that an ordinary jump does not produce it.
            return f.speed.y == p.player.SpringJumpSpeed;
        });
        EXPECT_EQ(bounced, usable);
        EXPECT_GT(highest, 44.0f) << "rose clear through it first";
        EXPECT_EQ(spring.animator->currentState() == "Spring-Bounce", usable);
        if (usable) {
            EXPECT_EQ(p.last().state, Player::States::Normal) << "the spring does not change the state";
            EXPECT_EQ(p.last().speed.x, 0.0f);
        }
    }
}

TEST(Spring, WithoutAnAnimatorItStillBouncesAndSaysSoOnce) {
    Scene scene;
    GameObject& o = addTriggerArea(scene, {500, 500}, {16, 4}, "bare spring");
    Spring& spring = o.addComponent<Spring>();
    scene.runCreation();
    PlayerScenario p(scene, {0, 0});
    p.step();
    for (int i = 0; i < 2; ++i) {
        // The fall has to be restored in each round, since the first throw leaves the player
        // rising and a spring ignores a rising player. The 30 shows that sideways speed is wiped.
        p.player.Speed = {30, -10};
        spring.OnPlayerTrigger(p.player);
        EXPECT_EQ(p.player.Speed, Vec2(0, p.player.SpringJumpSpeed));
    }
    EXPECT_EQ(scene.log().count("This spring has no animator attached to it"), 1u);
}

TEST(Spring, ThrowsOnlyAPlayerFallingOntoIt) {
    Scene scene;
    GameObject& o = addTriggerArea(scene, {500, 500}, {16, 4}, "spring");
    Spring& spring = o.addComponent<Spring>();
    scene.runCreation();
    PlayerScenario p(scene, {0, 0});
    p.step();
    struct Case {
        const char* what;
        float speedY;
        bool thrown;
    };
    // The limit is zero and zero itself is outside: 0 is left alone while -0.5 is already thrown.
    for (const Case& c : {Case{"rising", 40.0f, false}, Case{"at the top of a jump, or walking on", 0.0f, false},
                          Case{"barely falling", -0.5f, true}, Case{"falling", -200.0f, true}}) {
        p.player.Speed = {10.0f, c.speedY};
        spring.OnPlayerTrigger(p.player);
        EXPECT_EQ(p.player.Speed.y == p.player.SpringJumpSpeed, c.thrown) << c.what;
    }
}

// ---- dash refills

const std::vector<std::string> kRunway = {
    "#....................#",
    "#....................#",
    "#.P..................#",
    "######################",
};

// More than a query: it steps one frame with dash pressed and, if a dash is ready, starts it. Each
// call therefore uses up the dash it tests for.
bool dashWorks(PlayerScenario& p) {
    p.step({.x = 1, .dash = true});
    return p.player.isIn(Player::States::Dash);
}

TEST(RefillRun, ARefillTouchedDuringADashAllowsASecondDashAtOnce) {
    for (bool withRefill : {true, false}) {
        Scene scene;
        AsciiLevel level = buildAsciiLevel(scene, kRunway);
        const Vec2 feet = level.feet('P');
        // The 8 x 8 box begins 20 units ahead of the feet and 3 above them, in the path of the
        // dash.
        Refill* refill = withRefill ? &addRefill(scene, {feet.x + 24, feet.y + 7}) : nullptr;
        PlayerScenario p(scene, feet);
        p.hold({}, 3);
        ASSERT_TRUE(dashWorks(p)) << "a ready dash starts at once";
        ASSERT_TRUE(p.stepUntil({.x = 1}, 30,
                                [](const PlayerFrame& f) { return f.state == Player::States::Normal; }));
        // With the refill the cooldown is already cleared when the dash ends; without it some is
        // left, and the second dash below is refused.
        EXPECT_EQ(p.player.dashCooldownLeft() > 0.0f, !withRefill) << "the cooldown outlasts the dash";
        if (withRefill) {
            EXPECT_FALSE(refill->isPickable());
            EXPECT_FALSE(refill->Sprite->visible);
        }
        EXPECT_EQ(dashWorks(p), withRefill);
    }
}

TEST(RefillRun, AReadyDashLeavesTheRefillAndAUsedOneComesBackAfterTwoAndAHalfSeconds) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kRunway);
    const Vec2 feet = level.feet('P');
    Refill& first = addRefill(scene, {feet.x + 24, feet.y + 7});
    PlayerScenario p(scene, feet);
    p.hold({.x = 1}, 30); // walked through it with the dash ready
    EXPECT_TRUE(first.isPickable());
    EXPECT_TRUE(first.Sprite->visible);

    // The player has walked past the first refill, so another is placed 24 units ahead of where it
    // stands now.
    Refill& ahead = addRefill(scene, {p.feet().x + 24, feet.y + 7});
    p.hold({}, 2);
    ASSERT_TRUE(dashWorks(p)) << "a ready dash starts at once";
    ASSERT_TRUE(p.stepUntil({}, 30, [&](const PlayerFrame&) { return !ahead.isPickable(); }));
    // Read in the very frame of the pickup, while the full time is still left.
    EXPECT_EQ(ahead.respawnTimeLeft(), Refill::kRespawnTime);
    // The 2.5 s are 150 frames at 60 a second: 140 frames fall short of that, and the 20 after
    // them go past it.
    stepFrames(scene, 140);
    EXPECT_FALSE(ahead.isPickable());
    stepFrames(scene, 20);
    EXPECT_TRUE(ahead.isPickable());
    EXPECT_TRUE(ahead.Sprite->visible);
    ahead.Respawn(); // already available: nothing changes
    EXPECT_TRUE(ahead.isPickable());
}

// ---- health potions

const std::vector<std::string> kShop = {
    "#..............#",
    "#..............#",
    "#.P...+........#",
    "################",
};

TEST(HealthPotionRun, TakenOnlyWhenTheDrinkerIsHurt) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kShop);
    const Vec2 at = level.feet('+');
    HealthPotion& potion = addPotion(scene, {at.x, at.y + 4});
    // Taking the potion destroys its object, after which the reference must not be used; the id
    // can still be asked about.
    const ObjectId potionId = potion.gameObject().id();
    PlayerScenario p(scene, level.feet('P'));
    p.hold({.x = 1}, 60);
    EXPECT_GT(p.feet().x, at.x + 16.0f);
    EXPECT_TRUE(scene.isAlive(potionId)) << "at full health it stays";

    p.placeFeet(at);
    // The contact begins at full health and the potion is refused, yet the contact keeps being
    // tested, so damage taken in the middle of it is enough.
    p.hold({}, 5);
    ASSERT_TRUE(scene.isAlive(potionId));
    p.health.TakeDamage(1);
    p.step(); // the next frame of the contact takes it
    EXPECT_EQ(p.health.health, 3);
    EXPECT_FALSE(scene.isAlive(potionId));
}

TEST(HealthPotion, StaysForADeadDrinkerOrOneWithoutHealth) {
    Scene scene;
    HealthPotion& potion = addPotion(scene, {500, 500});
    PlayerScenario p(scene, {0, 0});
    p.step();
    // A health of 1 would make a living drinker hurt enough to take the potion, so only the dead
    // flag can be the reason it stays.
    p.health.health = 1;
    p.health.dead = true;
    potion.OnPlayerTrigger(p.player);
    EXPECT_TRUE(potion.isPickable());

    // This player gets a collider but no health component, so the potion has nothing to heal and
    // must cope with that lookup finding nothing.
    GameObject& o = scene.createObject("no health");
    o.tag = "Player";
    o.addComponent<BoxCollider>();
    Player& healthless = o.addComponent<Player>();
    scene.runCreation();
    potion.OnPlayerTrigger(healthless);
    EXPECT_TRUE(potion.isPickable());
}

} // namespace
} // namespace ledge::test
