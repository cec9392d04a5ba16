// Maps as other people have them: the example maps Debian's tiled package installs, and files in
// the forms other Tiled versions and other games write (tilesets from before Tiled 1.0, the old
// DOCTYPE, Tiled's JSON from before 1.2, tilesets shared beside a project file, classes of another
// game, tilesets whose numbers disagree with their picture, overlapping chunks), each with the
// real Tiled 1.8.2's own re-save. Every orthogonal one loads, Tiled's re-save builds the same
// level, and the tile drawing of both equals tmxrasterizer's pixel for pixel.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "RasterComparison.h"
#include "SceneDump.h"
#include "TiledTools.h"
#include "content/Level.h"
#include "content/LevelCheck.h"
#include "render/Png.h"
#include "support/TestFiles.h"

namespace ledge::tiledtest {
namespace {

namespace fs = std::filesystem;

// ---- files in old and odd forms ---------------------------------------------------------------

// 8 x 8 tiles, each its own colour ramp, on a picture of `columns` x `rows` of them.
render::Image atlas(int columns, int rows) {
    // The three channels encode where a pixel belongs: red tells the tile, green the column and
    // blue the row inside it. A picture cut at the wrong tile, or shifted by one pixel, therefore
    // gives different colours and can't pass by chance.
    render::Image image(columns * 8, rows * 8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Tiles are numbered row by row from the top left, the order in which gids count
            // through a tileset. With 4 columns, pixel (9, 8) lies in tile 1 * 4 + 1 = 5.
            const int tile = (y / 8) * columns + x / 8;
            // Red goes from 40 for tile 0 to 215 for tile 7. It still fits for tile 8 (240), but
            // tile 9 would give 265 and wrap, so a larger atlas needs a smaller step than 25.
            image.at(x, y) = render::Color{static_cast<std::uint8_t>(40 + tile * 25), static_cast<std::uint8_t>((x % 8) * 30),
                                           static_cast<std::uint8_t>((y % 8) * 30), 255};
        }
    return image;
}

// One case: a folder of text files and the map in it to open. The pictures aren't listed here,
// because the test writes the same three for each case.
struct OldForm {
    const char* name;
    // Paths may name subfolders, and the references inside the texts are relative to the file that
    // holds them, so moving an entry means changing those too.
    std::map<std::string, std::string> files; // path in the case's folder -> text
    std::string map;                          // the one to load
    std::vector<std::string> warnings = {};   // fragments each expected among the level's warnings
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const OldForm& c, std::ostream* out) { *out << c.name; }

// Twelve cells for a 4 x 3 layer. The values 1 to 8 use each tile of the 4 x 2 atlas at least once
// when its firstgid is 1, and the single 0 leaves one cell empty.
const char* const kCsv4x3 = "1,2,3,4,\n5,6,7,8,\n2,0,4,1";

// A chunk of Tiled's own size (16 x 16), tiles from `first` on every `first`-th cell, else empty.
std::string chunk(int first) {
    // `first` is both the step between filled cells and a shift of the tile numbers, and must not
    // be 0. chunk(1) fills each cell, starting 2, 3, 4; chunk(3) starts 4, 0, 0, 5. The two
    // disagree from the first cell on, so the picture shows which chunk was used.
    std::string csv;
    // The remainder by 8 plus 1 keeps each filled cell within gids 1 to 8, the atlas's own range.
    // For chunk(3), cell 3 gives 1 + (1 + 3) % 8 = 5.
    for (int i = 0; i < 256; ++i) csv += (i ? "," : "") + std::to_string(i % first == 0 ? 1 + (i / first + first) % 8 : 0);
    return csv;
}

// Each entry gives a name, the files, the map to load and, where needed, fragments of expected
// warnings. The sizes in the texts must agree with the pictures the test writes, except in the
// case about disagreement: there gid 3 would start at (0, 8) with the stated 2 columns, but starts
// at (16, 0) with the picture's 4, so the drawing tells the two readings apart. In the old JSON
// case, gids 9 and 10 lie past the atlas and reach the two single-picture tiles.
std::vector<OldForm> oldForms() {
    return {
        {"TilesetsFromBeforeTiled1WithTheOldDoctype",
         {{"m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE map SYSTEM "http://mapeditor.org/dtd/1.0/map.dtd">
<map version="1.0" orientation="orthogonal" width="4" height="3" tilewidth="8" tileheight="8">
 <tileset firstgid="1" source="old.tsx"/>
 <layer name="Ground" width="4" height="3">
  <data encoding="csv">)" + std::string(kCsv4x3) + R"(</data>
 </layer>
</map>
)"},
          {"old.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tileset SYSTEM "http://mapeditor.org/dtd/1.0/map.dtd">
<tileset name="old" tilewidth="8" tileheight="8">
 <image source="atlas.png" width="32" height="16"/>
</tileset>
)"}},
         "m.tmx"},
        {"JsonFromBeforeTiled1_2",
         {{"m.json", R"({ "height":3, "width":4, "tilewidth":8, "tileheight":8, "orientation":"orthogonal", "version":1,
 "properties":{ "title":"old", "speed":2.5 }, "propertytypes":{ "title":"string", "speed":"float" },
 "layers":[ { "name":"Ground", "type":"tilelayer", "width":4, "height":3, "x":0, "y":0, "opacity":1, "visible":true,
              "data":[1,2,3,4,5,6,7,8,9,0,10,1] } ],
 "tilesets":[ { "firstgid":1, "name":"atlas", "tilewidth":8, "tileheight":8, "image":"atlas.png", "imagewidth":32,
                "imageheight":16, "margin":0, "spacing":0, "tilecount":8, "columns":4,
                "tileproperties":{ "2":{ "solid":true } }, "tilepropertytypes":{ "2":{ "solid":"bool" } } },
              { "firstgid":9, "name":"pictures", "tilewidth":16, "tileheight":8, "columns":0, "tilecount":2, "margin":0,
                "spacing":0, "tiles":{ "0":{ "image":"wide.png" }, "1":{ "image":"tall.png" } } } ] }
)"}},
         "m.json"},
        {"TilesetsBesideAProjectFile",
         {{"game.tiled-project", R"({ "folders": ["."], "propertyTypes": [] })"},
          {"tilesets/shared.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="shared" tilewidth="8" tileheight="8" tilecount="8" columns="4">
 <image source="../pictures/atlas.png" width="32" height="16"/>
</tileset>
)"},
          {"maps/m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="8" tileheight="8" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" source="../tilesets/shared.tsx"/>
 <layer id="1" name="Ground" width="4" height="3">
  <data encoding="csv">)" + std::string(kCsv4x3) + R"(</data>
 </layer>
</map>
)"}},
         "maps/m.tmx"},
        {"ClassesOfAnotherGame",
         {{"m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="8" tileheight="8" infinite="0" nextlayerid="3" nextobjectid="4">
 <properties>
  <property name="enemyTint" type="color" value="#ffff0000"/>
 </properties>
 <tileset firstgid="1" name="atlas" tilewidth="8" tileheight="8" tilecount="8" columns="4">
  <image source="atlas.png" width="32" height="16"/>
 </tileset>
 <layer id="1" name="Ground" width="4" height="3">
  <data encoding="csv">)" + std::string(kCsv4x3) + R"(</data>
 </layer>
 <objectgroup id="2" name="Things">
  <object id="1" name="guard" type="NPC" x="4" y="4" width="8" height="8">
   <properties>
    <property name="dialogue" value="halt"/>
   </properties>
  </object>
  <object id="2" name="chest" type="Chest" gid="3" x="16" y="24" width="8" height="8"/>
  <object id="3" type="Location" x="20" y="4">
   <point/>
  </object>
 </objectgroup>
</map>
)"}},
         "m.tmx",
         {"object 'guard' (id 1): warning: unknown class 'NPC'", "object 'chest' (id 2): warning: unknown class 'Chest'",
          "map > property 'enemyTint': warning: unknown map property", "map: warning: no player"}},
        {"ColumnsAndTilecountThatDisagreeWithThePicture",
         {{"m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="8" tileheight="8" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="atlas" tilewidth="8" tileheight="8" tilecount="4" columns="2">
  <image source="atlas.png" width="16" height="16"/>
 </tileset>
 <layer id="1" name="Ground" width="4" height="3">
  <data encoding="csv">)" + std::string("1,2,3,4,\n2,1,4,3,\n0,4,0,1") + R"(</data>
 </layer>
</map>
)"}},
         "m.tmx",
         {"tileset 'atlas': warning: the tileset says columns 2, tilecount 4, picture 16 x 16 but its picture "
          "'atlas.png' is 32 x 16: tiles are cut from the picture as Tiled does (4 columns, 8 tiles)"}},
        {"ChunksAtOnePlaceAndALayerLargerThanTheMap",
         {{"m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="8" tileheight="8" infinite="1" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="atlas" tilewidth="8" tileheight="8" tilecount="8" columns="4">
  <image source="atlas.png" width="32" height="16"/>
 </tileset>
 <layer id="1" name="Ground" width="4" height="3">
  <data encoding="csv">
   <chunk x="0" y="0" width="16" height="16">)" + chunk(1) + R"(</chunk>
   <chunk x="0" y="0" width="16" height="16">)" + chunk(3) + R"(</chunk>
  </data>
 </layer>
</map>
)"}},
         "m.tmx", {"layer 'Ground' (id 1): warning: chunks at 0,0 and 0,0 overlap: the later one's cells win"}},
    };
}

// A fragment may stand anywhere in a line, so expected warnings can leave out the text around
// them. An empty list contains nothing and gives false.
bool anyContains(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// A dump without its warnings and layer ids: Tiled's re-save says in today's form what the
// original was warned about (a tile count, merged chunks), and gives layers ids old files lack.
std::vector<std::string> comparable(std::vector<std::string> lines) {
    // A position argument of 0 makes rfind look only at the start of the line, so a line with
    // "warning " further in is kept.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("warning ", 0) == 0; }),
                lines.end());
    // On lines that start with "tiled layer ", the cut runs from the space before "id=" up to the
    // next space, or to the end of the line if none follows: "tiled layer A id=3 B" becomes "tiled
    // layer A B". Other lines keep their ids, so a changed id elsewhere still counts as a
    // difference.
    for (std::string& l : lines)
        if (const std::size_t id = l.find(" id="); l.rfind("tiled layer ", 0) == 0 && id != std::string::npos)
            l.erase(id, l.find(' ', id + 1) == std::string::npos ? std::string::npos : l.find(' ', id + 1) - id);
    return lines;
}

// Holds no state of its own; each run builds its files in a fresh Scratch.
class OldForms : public ::testing::TestWithParam<OldForm> {};

// Checks one case in three steps: ledge loads the original with the expected warnings, Tiled's
// re-save gives the same dump, and both files draw like tmxrasterizer. The dump is compared before
// the pixels, so a failure there says what was read differently, not only that the picture is off.
TEST_P(OldForms, LoadAsTiledReadsThemAndDrawAsTmxrasterizer) {
    LEDGE_REQUIRE_TOOL("tiled");
    LEDGE_REQUIRE_TOOL("tmxrasterizer");
    const OldForm& c = GetParam();
    Scratch scratch;
    for (const auto& [path, text] : c.files) scratch.write(path, text);
    const fs::path pictures = (scratch / c.files.begin()->first).parent_path();
    // The pictures go to two places because the cases look for them in two: most name them beside
    // the map, while the shared tileset asks for ../pictures/atlas.png.
    for (const fs::path& folder : {scratch.path(), scratch / "pictures"}) {
        fs::create_directories(folder);
        // Four by two tiles of 8 pixels make 32 x 16, the size most of the texts state.
        render::writePng(atlas(4, 2), folder / "atlas.png");
        // This picture and the next are 16 x 8 each, matching the tile size of the "pictures"
        // tileset in the old JSON case.
        render::writePng(atlas(2, 1), folder / "wide.png");
        render::writePng(atlas(2, 1), folder / "tall.png");
    }
    const fs::path map = scratch / c.map;

    const content::CheckResult check = content::checkLevel(map);
    // A fatal check, so that a map that is refused stops here with its messages and isn't loaded
    // below.
    ASSERT_EQ(check.status, 0) << ::testing::PrintToString(check.lines);
    const content::Level original = content::loadLevelFile(map);
    // Extra warnings don't fail the test, and a case that lists none makes no claim about them.
    for (const std::string& fragment : c.warnings)
        EXPECT_TRUE(anyContains(original.warnings, fragment)) << fragment << "\n  among " << ::testing::PrintToString(original.warnings);

    // The real Tiled reads the file and saves it in today's form, beside it.
    const fs::path saved = map.parent_path() / "saved_by_tiled.tmx";
    const ToolRun run = runTool("tiled", {"--export-map", "tmx", map.string(), saved.string()});
    // Both conditions are needed before loading: a good exit status alone doesn't show that the
    // file was written.
    ASSERT_TRUE(run.ok() && fs::exists(saved)) << "exit " << run.status << ": " << run.output;
    const content::Level resaved = content::loadLevelFile(saved);
    // Both dumps pass through comparable, so the two sides lose the same details and an empty
    // string means equal.
    const std::string difference = firstDifference(comparable(dumpLevel(original)), comparable(dumpLevel(resaved)));
    EXPECT_EQ(difference, "") << "Tiled's re-save builds another level";

    // Each file is compared with tmxrasterizer's drawing of that same file. Their differing stems
    // keep the two output pictures apart in the scratch folder.
    for (const fs::path& file : {map, saved}) {
        SCOPED_TRACE(file.filename().string());
        std::string pixels;
        // A fatal failure inside the call leaves `pixels` empty. The check below then passes, but
        // the test has already been marked as failed.
        compareWithTmxrasterizer(file, scratch.path(), 0, pixels);
        EXPECT_EQ(pixels, "");
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Maps, OldForms, ::testing::ValuesIn(oldForms()),
                         [](const ::testing::TestParamInfo<OldForm>& info) { return std::string(info.param.name); });

// ---- the example maps of Debian's tiled package -----------------------------------------------

const fs::path kExamples = "/usr/share/doc/tiled/examples";

// Debian compresses the larger files of the documentation.
void gunzipInPlace(const fs::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    // ASSERT leaves only this function, which must return void for it; the caller's loop goes on
    // to the next file.
    ASSERT_NE(in, nullptr) << file;
    std::string bytes;
    char buffer[1 << 15];
    // gzread returns the number of bytes it unpacked, 0 at the end and a negative number on an
    // error, so the loop stops on either of the last two. The last block is usually shorter than
    // the buffer, hence the append by count.
    for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    gzclose(in);
    fs::path out = file;
    // Without an argument this drops only the last extension: "a.tmx.gz" becomes "a.tmx", the name
    // that other files refer to.
    out.replace_extension();
    test::writeFile(out, bytes);
    fs::remove(file);
}

bool isMapFile(const fs::path& p) {
    const std::string e = p.extension().string();
    // A .json file can be something other than a map, so those directly in a folder named
    // "extensions" are left out. Any other .json counts as a map and has to pass the test.
    return e == ".tmx" || e == ".tmj" || (e == ".json" && p.parent_path().filename() != "extensions");
}

// Pictures that differ, and why, by map: what is drawn otherwise than tmxrasterizer draws it.
const std::map<std::string, std::string> kKnownDifferences = {};

TEST(TiledExamples, EveryOrthogonalMapLoadsAndDrawsAsTmxrasterizer) {
    LEDGE_REQUIRE_TOOL("tmxrasterizer");
    if (!fs::is_directory(kExamples)) LEDGE_SKIP_OUTSIDE_CI(kExamples << " is missing (Debian package: tiled)");
    Scratch scratch;
    const fs::path root = scratch / "examples";
    // Unpacking writes and deletes files, so it works on a copy and the installed package stays as
    // it is.
    fs::copy(kExamples, root, fs::copy_options::recursive);
    // This pass must finish before the maps are collected and loaded: a compressed map has the
    // extension .gz and wouldn't be found, and a map may refer to a file that is still compressed.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".gz") gunzipInPlace(entry.path());
    std::vector<fs::path> maps;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && isMapFile(entry.path()))
            maps.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the printed report the same from run
    // to run.
    std::sort(maps.begin(), maps.end());
    // Without this, an empty folder would pass with nothing checked.
    ASSERT_FALSE(maps.empty());

    // Each count is a part of the one before it: a map is counted as loaded only if orthogonal,
    // and as matching only if loaded.
    int orthogonal = 0, loaded = 0, matching = 0;
    for (const fs::path& map : maps) {
        // The path from the examples folder, with forward slashes, is also the key to use in
        // kKnownDifferences.
        const std::string name = map.lexically_relative(root).generic_string();
        SCOPED_TRACE(name);
        const std::string text = test::readFile(map);
        // A plain text search works for both XML and JSON maps without relying on the loader under
        // test.
        const bool ortho = text.find("orthogonal") != std::string::npos;
        const content::CheckResult check = content::checkLevel(map);
        std::string line = name + ": ";
        if (!ortho) {
            // The refusal is itself checked: a map of another orientation that loads is a failure.
            EXPECT_EQ(check.status, 1) << "only orthogonal maps are ours";
            std::cout << line << "refused (" << (check.lines.empty() ? "" : check.lines.front()) << ")\n";
            continue;
        }
        ++orthogonal;
        EXPECT_EQ(check.status, 0) << ::testing::PrintToString(check.lines);
        // The check above isn't fatal, so one map that doesn't load is reported and the rest are
        // still tried.
        if (check.status != 0) continue;
        ++loaded;
        // Qt blends translucent layers in premultiplied steps: up to two steps a channel apart.
        const bool translucent = text.find("opacity=\"0") != std::string::npos;
        std::string pixels;
        compareWithTmxrasterizer(map, scratch.path(), translucent ? 2 : 0, pixels);
        // A fatal failure in the helper leaves `pixels` empty, which would be counted as a match
        // below. The query covers the whole test so far, so a failed gunzipInPlace ends the run
        // here too.
        if (::testing::Test::HasFatalFailure()) return;
        // The list is held to in both directions: a difference that isn't listed fails, and so
        // does a listed map that now matches. Only a listed map that still differs passes, with
        // the difference printed.
        const auto known = kKnownDifferences.find(name);
        if (pixels.empty()) {
            ++matching;
            EXPECT_EQ(known, kKnownDifferences.end()) << "now matches: drop its note";
        } else if (known == kKnownDifferences.end()) {
            ADD_FAILURE() << "differs from tmxrasterizer: " << pixels;
        }
        std::cout << line << "loads, " << check.warnings << " warnings, "
                  << (pixels.empty() ? (translucent ? "pixels equal tmxrasterizer's (within 2 steps: translucent layers)" : "pixels equal tmxrasterizer's") : "pixels differ: " + pixels) << "\n";
    }
    // The totals are for the reader of the log; the checks in the loop decide whether the test
    // passes.
    std::cout << orthogonal << " orthogonal maps, " << loaded << " load, " << matching << " draw as tmxrasterizer\n";
}

} // namespace
} // namespace ledge::tiledtest
