// The level check finds every problem of a map in one pass, with warnings about data that loads but
// plays wrongly, and answers 0 (clean), 1 (problems) or 2 (unreadable).
#include <gtest/gtest.h>

#include "LevelKit.h"
#include "content/LevelCheck.h"

namespace ledge::test {
namespace {

std::string object(int id, const char* name, const char* type, const std::string& properties) {
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" type=\"" + type + "\" x=\"" +
           std::to_string(20 * id) + "\" y=\"40\">\n   <properties>\n" + properties + "   </properties>\n   <point/>\n  </object>\n";
}

std::string prop(const char* name, const char* value, const char* type = nullptr) {
    std::string p = std::string("    <property name=\"") + name + "\"";
    if (type) p += std::string(" type=\"") + type + "\"";
    return p + " value=\"" + value + "\"/>\n";
}

bool anyLine(const content::CheckResult& r, std::initializer_list<const char*> parts) {
    for (const std::string& line : r.lines) {
        bool all = true;
        for (const char* p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

TEST(LevelCheck, ReportsEveryProblemAndWarning) {
    ScratchFolder folder;
    folder.addTileset();
    const std::string objects =
        object(1, "ghost", "Dragon", prop("hp", "3", "int")) +
        object(2, "hero", "Player", prop("MaxRun", "quick")) +
        object(3, "flag", "Checkpoint", prop("SpawnPoint", "99", "object")) +
        object(4, "heavy", "WormEnemy", prop("solid_layer", "Default,Solid")) +
        object(5, "puff", "Particle", prop("Life", "0", "float")) +
        object(6, "boss", "GameManager", prop("TileSize", "0,0") + prop("LevelSpawnPoint", "none")) +
        object(7, "lost", "WallCrawlerEnemy", prop("Facing", "None")) +
        object(8, "boing", "Spring", prop("animator", "none"));
    const auto file = folder.write("bad.tmx", tmxMap(6, 4, floorLayer(6, 4) + objectLayer(objects)));

    const content::CheckResult r = content::checkLevel(file);
    EXPECT_EQ(r.status, 1);
    for (const std::string& line : r.lines) EXPECT_EQ(line.rfind(file.string() + ": ", 0), 0u) << line;
    EXPECT_TRUE(anyLine(r, {"object 'ghost' (id 1)", "unknown class 'Dragon'"}));
    EXPECT_TRUE(anyLine(r, {"object 'hero' (id 2) > property 'MaxRun'", "expected float"}));
    EXPECT_TRUE(anyLine(r, {"object 'flag' (id 3) > property 'SpawnPoint'", "object id 99"}));
    EXPECT_TRUE(anyLine(r, {"object 'heavy' (id 4) > property 'solid_layer'", "warning:", "crush test"}));
    EXPECT_TRUE(anyLine(r, {"object 'puff' (id 5) > property 'Life'", "warning:", "never expire"}));
    EXPECT_TRUE(anyLine(r, {"object 'boss' (id 6) > property 'TileSize'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'boss' (id 6) > property 'LevelSpawnPoint'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'lost' (id 7) > property 'Facing'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'boing' (id 8) > property 'animator'", "warning: missing required reference"}));
}

TEST(LevelCheck, CleanMapIsZero) {
    const content::CheckResult r = content::checkLevel(levelsTestData() / "constructs.tmx");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
}

TEST(LevelCheck, UnreadableIsTwo) {
    ScratchFolder folder;
    EXPECT_EQ(content::checkLevel(folder / "missing.tmx").status, 2);
    EXPECT_EQ(content::checkLevel(folder.path()).status, 2);
}

TEST(LevelCheck, FormatFaultsAreProblems) {
    ScratchFolder folder;
    folder.addTileset();
    std::string map = tmxMap(4, 3, floorLayer(4, 3));
    map.replace(map.find("orthogonal"), 10, "isometric");
    const content::CheckResult r = content::checkLevel(folder.write("iso.tmx", map));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(anyLine(r, {"orientation", "not supported"}));
}

} // namespace
} // namespace ledge::test
