// The layout checks of `ledge check`: each warns about a map that loads cleanly but plays wrongly,
// naming the object; the same maps laid out right give no warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsciiMap.h"
#include "LevelKit.h"
#include "content/LayoutCheck.h"
#include "content/LevelCheck.h"

namespace ledge::test {
namespace {

std::vector<std::string> layoutWarnings(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects) {
    content::Level level = loadAsciiMap(rows, objects);
    std::vector<content::LevelProblem> problems;
    content::checkLayout(level, "map.tmx", problems);
    std::vector<std::string> lines;
    for (const content::LevelProblem& p : problems) {
        EXPECT_TRUE(p.warning) << p.line();
        lines.push_back(p.line());
    }
    return lines;
}

const AsciiObject kPlayerAt{'P', "Player"};

bool has(const std::vector<std::string>& lines, const std::string& a, const std::string& b = {}) {
    for (const std::string& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

TEST(LayoutCheck, AnActorOrPickupStartingInsideASolid) {
    const std::vector<std::string> buried = {
        "..........",
        "..........",
        "XXXXXXXXXX",
        "##########",
    };
    for (const char* kind : {"Player", "WormEnemy", "PushBlock", "Refill", "HealthPotion"}) {
        SCOPED_TRACE(kind);
        // Placed on a solid tile, its box is inside the floor; standing on the floor only touches it.
        const auto lines = layoutWarnings(buried, {{'X', kind, '#'}});
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_TRUE(has(lines, "object (id 1)", "starts inside a solid at Tiled (")) << lines[0];
        EXPECT_TRUE(layoutWarnings(buried, {{'X', kind, '.'}}).empty());
    }
}

TEST(LayoutCheck, AMovingSolidNeedsABumperEachWayItMoves) {
    const AsciiObject platform{'M', "MovingPlatform"};
    const AsciiObject block{'M', "MovingBlock"};
    const AsciiObject lift{'M', "MovingPlatform", '.', {}, "<property name=\"Speed\" value=\"0,30\"/>\n"};
    const std::vector<std::string> both = {"B...M....B", ".........."};
    const std::vector<std::string> rightOnly = {"....M....B", ".........."};
    const std::vector<std::string> none = {"....M.....", ".........."};
    EXPECT_TRUE(layoutWarnings(both, {platform}).empty());
    EXPECT_TRUE(layoutWarnings(both, {block}).empty());
    EXPECT_TRUE(has(layoutWarnings(rightOnly, {platform}), "turns at the bumper right of it", "no bumper lies left"));
    EXPECT_TRUE(has(layoutWarnings(none, {block}), "the MovingBlock moves right", "travels on for ever"));
    EXPECT_TRUE(has(layoutWarnings(both, {lift}), "moves up"));
    EXPECT_TRUE(layoutWarnings({"....B.....", "..........", "....M.....", "..........", "....B....."}, {lift}).empty());
}

TEST(LayoutCheck, AWallCrawlerWhoseSurfaceLeadsOffTheMap) {
    const AsciiObject crawler{'C', "WallCrawlerEnemy"};
    // A floor that runs into the map's edge: the crawl goes round its end, out of the map.
    EXPECT_TRUE(has(layoutWarnings({"..........", "...C......", "##########"}, {crawler}),
                    "crawl round the solid it sits on leads off the right edge"));
    // A floating block, and a room closed by walls on the map's border: round and round inside.
    EXPECT_TRUE(layoutWarnings({"..........", "...C......", "...####...", ".........."}, {crawler}).empty());
    EXPECT_TRUE(layoutWarnings({"##########", "#........#", "#..C.....#", "##########"}, {crawler}).empty());
    // A crawler that does not crawl stays where it is.
    const AsciiObject still{'C', "WallCrawlerEnemy", '.', {}, "<property name=\"moveX\" type=\"int\" value=\"0\"/>\n"};
    EXPECT_TRUE(layoutWarnings({"..........", "...C......", "##########"}, {still}).empty());
}

TEST(LayoutCheck, ADoorOrCheckpointNoGroundReaches) {
    for (const char* kind : {"Door", "Checkpoint"}) {
        SCOPED_TRACE(kind);
        const AsciiObject thing{'D', kind};
        // High over a pit: out of reach from the ground.
        EXPECT_TRUE(has(layoutWarnings({".D........", "..........", "..........", "..........", "..........",
                                        "P.........", "#........."},
                                       {kPlayerAt, thing}),
                        "has no ground under it", "reaches it only from the air"));
        // On the floor, and over a floor one jump below it.
        EXPECT_TRUE(layoutWarnings({"..........", ".D........", "P.........", "##########"}, {kPlayerAt, thing}).empty());
        EXPECT_TRUE(layoutWarnings({".D........", "..........", "P.........", "##########"}, {kPlayerAt, thing}).empty());
    }
}

TEST(LayoutCheck, LedgeCheckListsTheLayoutWarnings) {
    ScratchFolder folder;
    addFixtureTileset(folder);
    const std::filesystem::path map =
        folder.write("buried.tmx", asciiTmx({"....", "....", "#P##"}, {{'P', "Player", '#'}}));
    const content::CheckResult r = content::checkLevel(map);
    bool found = false;
    for (const std::string& line : r.lines) found = found || line.find("starts inside a solid") != std::string::npos;
    EXPECT_TRUE(found);
}

} // namespace
} // namespace ledge::test
