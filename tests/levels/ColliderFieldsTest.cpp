// Box geometry set by the map: the player's standing and ducking boxes (collider.*, duckCollider.*)
// and every other kind's box (collider.*). The player stands its box on its feet whatever its size,
// and the level check says when the fixed ledge pull-up or the duck would leave it inside a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AsciiMap.h"
#include "LevelKit.h"
#include "content/Prefab.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "level/Checkpoint.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"
#include "player/Player.h"

namespace ledge::test {
namespace {

std::string vec(const char* name, const char* value) {
    return std::string("    <property name=\"") + name + "\" value=\"" + value + "\"/>\n";
}

bool anyWarning(const content::Level& l, const std::string& text) {
    return std::any_of(l.warnings.begin(), l.warnings.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
}

// Plays `frames` frames holding nothing (set-ups that wait for the first frame run).
void idle(content::Level& l, int frames) {
    const host::InputScript nothing = host::parseInputScript(std::to_string(frames) + "\n", "idle");
    host::Session session(*l.scene, nothing);
    for (int i = 0; i < frames; ++i) session.step();
}

float boxBottom(const BoxCollider& box) {
    const ColliderBox b = box.bounds();
    return b.center.y - b.extents.y;
}

// Floor top at y = 16; a spawn point and a checkpoint on it.
const std::vector<std::string> kRoom = {
    "..........",
    "..........",
    "..........",
    "..P..S..C.",
    "##########",
};
constexpr float kFloor = 16.0f;

TEST(ColliderFields, ATallerPlayerStandsOnItsFeetAndComesBackStanding) {
    const AsciiObject tall{'P', "Player", '.', {}, vec("collider.size", "8,20") + vec("collider.offset", "0,4")};
    content::Level l = loadAsciiMap(kRoom, {tall, {'S', "SpawnPoint"}, {'C', "Checkpoint"}});
    const Player& p = *l.player->getComponent<Player>();
    const BoxCollider& box = *p.myNormalCollider;
    EXPECT_EQ(box.size, Vec2(8.0f, 20.0f));
    EXPECT_EQ(boxBottom(box), kFloor) << "the box's bottom is on the drawn feet";
    EXPECT_EQ(p.SpriteHolder->position().y, kFloor) << "the picture stands on the box's bottom";
    EXPECT_EQ(p.myDuckingCollider->size, content::kPlayerDuckBoxSize) << "the other box is the prefab's";
    const PolygonCollider& swing = *p.SpriteHolder->findChild("AttackShape")->getComponent<PolygonCollider>();
    EXPECT_EQ(swing.getPath(0)[2], Vec2(16.0f, 20.0f)) << "the swing is as tall as the box";

    // Where the player's position goes when it comes back with its feet on the floor.
    const float feetToCenter = 10.0f - 4.0f;
    EXPECT_EQ(named(l, "SpawnPoint").position().y, kFloor + feetToCenter);
    const Checkpoint& checkpoint = *named(l, "Checkpoint").getComponent<Checkpoint>();
    EXPECT_EQ(checkpoint.SpawnPoint->position().y, kFloor + feetToCenter);
    EXPECT_FALSE(anyWarning(l, "pull-up")) << "20 - 4 is the pull-up's rise";

    idle(l, 30);
    EXPECT_TRUE(p.onGround);
    EXPECT_EQ(boxBottom(box), kFloor) << "it neither sinks nor falls";
}

TEST(ColliderFields, AMapWideValueSetsEveryPlayerBoxAndADuckBoxOffTheFloorWarns) {
    content::Level l = loadAsciiMap(kRoom, {{'P', "Player"}},
                                    vec("Player.duckCollider.size", "8,6") + vec("Player.duckCollider.offset", "0,-4"));
    const Player& p = *l.player->getComponent<Player>();
    EXPECT_EQ(p.myDuckingCollider->size, Vec2(8.0f, 6.0f));
    EXPECT_EQ(p.myDuckingCollider->offset, Vec2(0.0f, -4.0f));
    EXPECT_EQ(p.myNormalCollider->size, content::kPlayerBoxSize);
    EXPECT_TRUE(anyWarning(l, "the ducking box's bottom is 2 units above the standing box's: the player drops each "
                              "time it ducks (duckCollider.offset 0,-6 keeps them level)"))
        << testing::PrintToString(l.warnings);
}

// A block whose left face is at x = 64 and whose top is at y = 80; the player starts beside it with
// its feet at the height of the top, and falls.
const std::vector<std::string> kLedge = {
    "........", "........", "...P....", "....####", "....####", "........", "........", "########",
};
constexpr float kLedgeTop = 80.0f;

// Hangs on the corner holding right, pulls up with a jump, and returns the standing box's bottom
// when the pull-up ends.
float bottomAfterPullUp(content::Level& l) {
    const Player& p = *l.player->getComponent<Player>();
    host::InputScript right = host::parseInputScript("90 right\n", "hang");
    host::Session hang(*l.scene, right);
    int grabbed = 0;
    for (; grabbed < 90 && !p.isIn(Player::States::LedgeGrab); ++grabbed) hang.step();
    if (!p.isIn(Player::States::LedgeGrab)) return -1.0f;
    host::InputScript jump = host::parseInputScript("1 right jump\n80\n", "climb");
    host::Session climb(*l.scene, jump);
    climb.step();
    for (int i = 0; i < 80 && p.isIn(Player::States::LedgeClimb); ++i) climb.step();
    return boxBottom(*p.myNormalCollider);
}

TEST(ColliderFields, TheCheckWarnsExactlyWhenThePullUpMissesTheLedgeTop) {
    struct Case {
        const char* size;
        const char* offset;
        float bottom; // where the box's bottom ends
        const char* says;
    };
    const Case cases[] = {
        {"8,14", "0,-2", kLedgeTop, nullptr},
        {"8,20", "0,4", kLedgeTop, nullptr},
        {"8,20", "0,-2", kLedgeTop - 6.0f, "it ends 6 units inside the ledge; keep collider.size.y - "
                                           "collider.offset.y at 16 (collider.offset 0,4 for this size)"},
        {"8,10", "0,-2", kLedgeTop + 4.0f, "it ends 4 units above the ledge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " at " + c.offset);
        const AsciiObject hero{'P', "Player", '.', {}, vec("collider.size", c.size) + vec("collider.offset", c.offset)};
        content::Level l = loadAsciiMap(kLedge, {hero});
        EXPECT_EQ(anyWarning(l, "pull-up"), c.says != nullptr) << testing::PrintToString(l.warnings);
        if (c.says) {
            EXPECT_TRUE(anyWarning(l, c.says)) << testing::PrintToString(l.warnings);
        }
        EXPECT_EQ(bottomAfterPullUp(l), c.bottom);
    }
}

// The player pressed against a block's face with its box's bottom 2 units below the top, falling
// and holding toward the block: it hangs on the corner unless its box reaches too far toward the
// wall. The offset's x turns with the facing, so it counts toward the wall on either side.
TEST(ColliderFields, TheCheckWarnsExactlyWhenTheBoxIsTooWideToGrabALedge) {
    const std::vector<std::string> blockOnTheLeft = {
        "........", "........", "....P...", "####....", "####....", "........", "........", "########",
    };
    struct Case {
        const char* size;
        const char* offset;
        int toward; // +1: the block on the right (kLedge), -1: on the left
        bool grabs;
    };
    const Case cases[] = {
        {"8,14", "0,-2", 1, true},   {"18,14", "0,-2", 1, true},  {"19,14", "0,-2", 1, false},
        {"16,14", "1,-2", 1, true},  {"16,14", "2,-2", 1, false}, {"16,14", "-3,-2", 1, true},
        {"8,14", "5,-2", 1, true},   {"8,14", "6,-2", 1, false},  {"16,14", "1,-2", -1, true},
        {"16,14", "2,-2", -1, false}, {"16,14", "-3,-2", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " at " + c.offset + (c.toward > 0 ? " right" : " left"));
        const AsciiObject hero{'P', "Player", '.', {}, vec("collider.size", c.size) + vec("collider.offset", c.offset)};
        content::Level l = loadAsciiMap(c.toward > 0 ? kLedge : blockOnTheLeft, {hero});
        EXPECT_EQ(anyWarning(l, "never grabs a ledge"), !c.grabs) << testing::PrintToString(l.warnings);
        Player& p = *l.player->getComponent<Player>();
        const BoxCollider& box = *p.myNormalCollider;
        p.Facing = c.toward > 0 ? Facings::Right : Facings::Left;
        const float face = 64.0f;
        const float x = face - static_cast<float>(c.toward) * (box.size.x * 0.5f + box.offset.x);
        const float bottom = p.gameObject().position().y + box.offset.y - box.size.y * 0.5f;
        p.gameObject().setPosition(Vec2{x, p.gameObject().position().y + kLedgeTop - 2.0f - bottom});
        const host::InputScript hold = host::parseInputScript(c.toward > 0 ? "60 right\n" : "60 left\n", "hang");
        host::Session hang(*l.scene, hold);
        for (int i = 0; i < 60 && !p.isIn(Player::States::LedgeGrab); ++i) hang.step();
        EXPECT_EQ(p.isIn(Player::States::LedgeGrab), c.grabs);
    }
    const AsciiObject wide{'P', "Player", '.', {}, vec("collider.size", "24,14")};
    EXPECT_TRUE(anyWarning(loadAsciiMap(kLedge, {wide}),
                           "the player never grabs a ledge: its box reaches 12 units from its centre toward a wall, and "
                           "the grab looks for the wall at most 9 units away (half a tile and one); keep "
                           "collider.offset.x + collider.size.x / 2 at most 9"));
}

// Every other kind with a box: collider.size and collider.offset reach that box and leave the
// picture where the drawing puts it.
TEST(ColliderFields, EveryKindsBoxIsAMapFieldAndThePictureStays) {
    const char* kinds[] = {"WormEnemy", "WallCrawlerEnemy", "Spike",        "Spring",   "Refill",
                           "HealthPotion", "Door",           "Checkpoint",   "MovingPlatform", "MovingBlock",
                           "FallingPlatform", "PushBlock",   "Solid",        "Projectile"};
    const std::vector<std::string> room = {"........", "...X....", "########"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        content::Level plain = loadAsciiMap(room, {{'X', kind, '.', {16.0f, 16.0f}}});
        content::Level set = loadAsciiMap(
            room, {{'X', kind, '.', {16.0f, 16.0f}, vec("collider.size", "6,4") + vec("collider.offset", "1,-3")}});
        EXPECT_FALSE(anyWarning(set, "unknown property")) << testing::PrintToString(set.warnings);
        const GameObject& a = named(plain, kind);
        const GameObject& b = named(set, kind);
        const ColliderBox box = b.getComponent<BoxCollider>()->bounds();
        EXPECT_EQ(box.center, b.position().xy() + Vec2(1.0f, -3.0f));
        EXPECT_EQ(box.extents, Vec2(3.0f, 2.0f));
        EXPECT_EQ(b.position(), a.position());
        const SpriteRenderer* pa = a.getComponentInChildren<SpriteRenderer>();
        const SpriteRenderer* pb = b.getComponentInChildren<SpriteRenderer>();
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa) {
            EXPECT_EQ(pb->gameObject().position(), pa->gameObject().position());
            EXPECT_EQ(pb->size, pa->size);
        }
    }
}

// A spike's box is what the player touches as drawn, whatever way it points; its picture's points
// cover the drawn box.
TEST(ColliderFields, ASpikesBoxAndPointsFollowItsDirection) {
    const std::vector<std::string> room = {"........", "...X....", "########"};
    for (const char* direction : {"Up", "Down", "Left", "Right"}) {
        SCOPED_TRACE(direction);
        const std::string props = vec("collider.size", "6,4") + vec("collider.offset", "1,-1") + vec("direction", direction);
        content::Level l = loadAsciiMap(room, {{'X', "Spike", '.', {16.0f, 8.0f}, props}});
        idle(l, 10);
        const GameObject& spike = named(l, "Spike");
        const ColliderBox box = spike.getComponent<BoxCollider>()->bounds();
        EXPECT_EQ(box.center, spike.position().xy() + Vec2(1.0f, -1.0f));
        EXPECT_EQ(box.extents, Vec2(3.0f, 2.0f));
    }
    // The points fill one half of the picture: the lower one pointing up, the upper one flipped
    // pointing down; either way that half is the drawn box.
    for (const char* direction : {"Up", "Down"}) {
        SCOPED_TRACE(direction);
        content::Level l = loadAsciiMap(room, {{'X', "Spike", '.', {16.0f, 8.0f}, vec("direction", direction)}});
        idle(l, 10);
        const GameObject& spike = named(l, "Spike");
        const SpriteRenderer& picture = *spike.getComponentInChildren<SpriteRenderer>();
        ASSERT_TRUE(picture.flipY == (std::string(direction) == "Down"));
        const float bottom = picture.gameObject().position().y; // the picture stands on its pivot
        const float pointsBottom = picture.flipY ? bottom + picture.size.y * 0.5f : bottom;
        EXPECT_EQ(pointsBottom, boxBottom(*spike.getComponent<BoxCollider>()));
    }
}

} // namespace
} // namespace ledge::test
