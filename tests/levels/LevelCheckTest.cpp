// The level check finds every problem of a map in one pass, with warnings about data that loads but
// plays wrongly, and answers 0 (clean), 1 (problems) or 2 (unreadable).
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelKit.h"
#include "content/LevelCheck.h"

namespace ledge::test {
namespace {

// Builds small maps as text, runs content::checkLevel on them and checks the status, the counts
// and the wording of the report lines. Property elements go into point objects, objects into a
// layer and layers into a map, which is written to a scratch folder that already holds its
// tileset. Most expectations look for fragments of a line, so the words around them may change.
// Errors give status 1; warnings alone give 0, or 1 when the strict option is set.
std::string object(int id, const char* name, const char* type, const std::string& properties) {
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" type=\"" + type + "\" x=\"" +
           std::to_string(20 * id) + "\" y=\"40\">\n   <properties>\n" + properties + "   </properties>\n   <point/>\n  </object>\n";
}

// Without a type the attribute is left out, which in Tiled's format means a string, so the value
// reaches the check as text.
std::string prop(const char* name, const char* value, const char* type = nullptr) {
    std::string p = std::string("    <property name=\"") + name + "\"";
    if (type) p += std::string(" type=\"") + type + "\"";
    return p + " value=\"" + value + "\"/>\n";
}

// The parts may stand in any order but must all be in the same line; parts spread over two lines
// do not count.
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
    addFixtureTileset(folder);
    // One object for each kind of trouble, all in one map, so the check has to carry on past the
    // errors to report the rest. No object has id 99, which leaves the SpawnPoint of 'flag'
    // dangling.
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
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // line begins with the map's path.
    for (const std::string& line : r.lines) EXPECT_EQ(line.rfind(file.string() + ": ", 0), 0u) << line;
    EXPECT_TRUE(anyLine(r, {"object 'ghost' (id 1)", "warning: unknown class 'Dragon'"}));
    // Errors come first, then the warnings.
    const auto firstWarning = std::find_if(r.lines.begin(), r.lines.end(),
                                           [](const std::string& l) { return l.find(": warning: ") != std::string::npos; });
    // From the first warning to the end no line may lack the warning mark, so an error listed
    // after a warning fails here.
    EXPECT_TRUE(std::none_of(firstWarning, r.lines.end(),
                             [](const std::string& l) { return l.find(": warning: ") == std::string::npos; }));
    EXPECT_EQ(r.errors, 2u);
    // The two errors are the MaxRun that is no number and the reference to id 99. All other lines
    // must be warnings, so a line counted as neither breaks this sum.
    EXPECT_EQ(r.warnings, r.lines.size() - 2);
    EXPECT_TRUE(anyLine(r, {"object 'hero' (id 2) > property 'MaxRun'", "expected float"}));
    EXPECT_TRUE(anyLine(r, {"object 'flag' (id 3) > property 'SpawnPoint'", "object id 99"}));
    EXPECT_TRUE(anyLine(r, {"object 'heavy' (id 4) > property 'solid_layer'", "warning:", "crush test"}));
    EXPECT_TRUE(anyLine(r, {"object 'puff' (id 5) > property 'Life'", "warning:", "never expire"}));
    EXPECT_TRUE(anyLine(r, {"object 'boss' (id 6) > property 'TileSize'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'boss' (id 6) > property 'LevelSpawnPoint'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'lost' (id 7) > property 'Facing'", "warning:"}));
    EXPECT_TRUE(anyLine(r, {"object 'boing' (id 8) > property 'animator'", "warning: missing required reference"}));
}

// The pictures are checked without being decoded: PNG, a size the renderer takes, an atlas as large
// as its tileset says. The fixture picture is a 128 x 16 PNG.
TEST(LevelCheck, PicturesArePngsOfTheSizeTheMapSays) {
    const std::string png = readFile(levelsTestData() / "tiles.png");
    std::string huge = png;
    // A PNG starts with an 8-byte signature, then a 4-byte length and a 4-byte chunk type, so the
    // width is at bytes 16 to 19, high byte first. The explicit length 4 is needed because the
    // bytes contain zeros, at which a plain C string would end. The chunk's checksum is not
    // recomputed, and the row using this picture still expects a message about size.
    huge.replace(16, 4, std::string("\0\0\x80\x01", 4)); // 32769 wide
    std::string vast = png; // 16384 x 16384: each side allowed, but 256 Mi pixels once decoded
    vast.replace(16, 8, std::string("\0\0\x40\0\0\0\x40\0", 8));
    std::string noHeader = png;
    // The signature stays intact and only the type of the first chunk is wrong, so the expected
    // message is "corrupt PNG" and not "not a PNG file".
    noHeader.replace(12, 4, "IDAT");
    struct Case {
        const char* what;
        std::string atlas;      // the bytes of tiles.png
        std::string backdrop;   // the bytes of back.png, drawn by an image layer
        const char* atlasSize;  // the tileset's declared width and height
        std::vector<std::vector<const char*>> expected; // parts of each line, in order
    };
    // The pixel total in the sixth row counts both pictures: 16384 x 16384 is 268435456, and the
    // 128 x 16 atlas adds 2048, giving 268437504. The last row keeps 20 bytes, which end just
    // before the height.
    const Case cases[] = {
        {"clean", png, png, "width=\"128\" height=\"16\"", {}},
        {"not a PNG", "GIF89a......................", png, "width=\"128\" height=\"16\"",
         {{"tiles.tsx: tileset 'tiles' > image: picture 'tiles.png': not a PNG file"}}},
        {"an atlas of another size", png, png, "width=\"256\" height=\"16\"",
         {{"tiles.tsx: tileset 'tiles': warning: the tileset says columns 8, tilecount 8, picture 256 x 16 but "
           "its picture 'tiles.png' is 128 x 16: tiles are cut from the picture as Tiled does (8 columns, 8 tiles)"}}},
        {"a broken image layer picture", png, noHeader, "width=\"128\" height=\"16\"",
         {{"map.tmx: layer 'Sky' > image: picture 'back.png': corrupt PNG"}}},
        {"too large a picture", png, huge, "width=\"128\" height=\"16\"",
         {{"layer 'Sky' > image", "32769 x 16, outside 1 to 16384"}}},
        {"more pixels than a level may draw", png, vast, "width=\"128\" height=\"16\"",
         {{"map.tmx: layer 'Sky' > image: picture 'back.png': the picture is 16384 x 16384: with the level's other "
           "pictures that is 268437504 pixels, more than the 67108864 a level may draw"}}},
        {"truncated", png.substr(0, 20), png, "width=\"128\" height=\"16\"", {{"'tiles.png': not a PNG file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        std::string tileset = readFile(levelsTestData() / "tiles.tsx");
        const std::string declared = "width=\"128\" height=\"16\"";
        // The fixture must spell its size exactly like this: if the text is not found, replace
        // throws out_of_range.
        tileset.replace(tileset.find(declared), declared.size(), c.atlasSize);
        folder.write("tiles.tsx", tileset);
        folder.write("tiles.png", c.atlas);
        folder.write("back.png", c.backdrop);
        // The layer declares 128 x 16 in each case, so what is reported about back.png comes from
        // the file's bytes.
        const std::string sky = " <imagelayer id=\"9\" name=\"Sky\">\n  <image source=\"back.png\" width=\"128\" "
                                "height=\"16\"/>\n </imagelayer>\n";
        const content::CheckResult r = content::checkLevel(folder.write("map.tmx", tmxMap(4, 3, sky + floorLayer(4, 3))));
        std::vector<std::string> pictures; // the map's other warnings (no spawn point) aside
        for (const std::string& line : r.lines)
            if (line.find("picture '") != std::string::npos) pictures.push_back(line);
        // Must stop the test on a mismatch, since the loop below indexes c.expected by the
        // position in pictures.
        ASSERT_EQ(pictures.size(), c.expected.size()) << (pictures.empty() ? "" : pictures.front());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (const char* part : c.expected[i]) EXPECT_NE(pictures[i].find(part), std::string::npos) << pictures[i];
    }
}

TEST(LevelCheck, CleanMapIsZero) {
    const content::CheckResult r = content::checkLevel(levelsTestData() / "constructs.tmx");
    EXPECT_EQ(r.status, 0);
    // The streamed front() is evaluated only when the expectation fails, which is when there is a
    // first line to show.
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
}

// A missing file and a folder both give status 1, with a line that tells the two apart.
TEST(LevelCheck, WhatIsNoMapIsRefusedSayingWhy) {
    ScratchFolder folder;
    const content::CheckResult missing = content::checkLevel(folder / "missing.tmx");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(anyLine(missing, {"missing.tmx: file not found"}));
    const content::CheckResult dir = content::checkLevel(folder.path());
    EXPECT_EQ(dir.status, 1);
    EXPECT_TRUE(anyLine(dir, {"is a folder, not a map file"}));
}

// A map that loads with warnings is 0, unless warnings are to refuse it too.
TEST(LevelCheck, WarningsLoadUnlessStrict) {
    ScratchFolder folder;
    addFixtureTileset(folder);
    const auto file = folder.write("w.tmx", tmxMap(6, 4, floorLayer(6, 4) + objectLayer(object(1, "x", "Dragon", ""))));
    const content::CheckResult loose = content::checkLevel(file);
    EXPECT_EQ(loose.status, 0);
    EXPECT_EQ(loose.errors, 0u);
    // At least one and not exactly one, because the map may draw other warnings besides the
    // unknown class, such as the missing spawn point.
    EXPECT_GE(loose.warnings, 1u);
    content::CheckOptions strict;
    strict.strict = true;
    // The same file again, with no error in it: the warnings alone turn the status to 1.
    EXPECT_EQ(content::checkLevel(file, strict).status, 1);
}

TEST(LevelCheck, FormatFaultsAreProblems) {
    ScratchFolder folder;
    addFixtureTileset(folder);
    std::string map = tmxMap(4, 3, floorLayer(4, 3));
    // The 10 is the length of "orthogonal", the text taken out. Isometric is a real Tiled
    // orientation, so the map is refused as unsupported and not as malformed.
    map.replace(map.find("orthogonal"), 10, "isometric");
    const content::CheckResult r = content::checkLevel(folder.write("iso.tmx", map));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(anyLine(r, {"orientation", "not supported"}));
}

} // namespace
} // namespace ledge::test
