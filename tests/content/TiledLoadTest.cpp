// Loading every construct from fixture files in the shapes Tiled 1.8.2 saves. The .tmj fixtures
// next to the .tmx ones were written by Tiled itself (tiled --export-map), except encodings.tmj and
// classes.tmj, which mix what Tiled would normalise.
#include "TiledDump.h"
#include "content/TiledLoader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ledge::content {
namespace {

using testing::dataDir;
using testing::dump;

Map load(const std::string& name, const LoadOptions& options = {}) {
    return loadMapFile(std::filesystem::path(dataDir()) / name, options);
}

// Searches nested layers too, since allLayers walks into groups, and returns the first match. A
// missing name throws instead of yielding null, so a changed fixture stops the test with the name
// in the message. The reference points into the map, which must outlive it.
const Layer& layerNamed(const Map& m, std::string_view name) {
    for (const Layer* l : allLayers(m))
        if (l->name == name) return *l;
    throw std::runtime_error("no layer " + std::string(name));
}

TEST(TiledLoad, BasicMapTmx) {
    const Map m = load("basic.tmx");
    EXPECT_EQ(m.width, 4);
    EXPECT_EQ(m.height, 3);
    EXPECT_EQ(m.tileWidth, 16);
    EXPECT_FALSE(m.infinite);
    // Color lists alpha first. A colour written with six digits gets alpha 255, just as "#102030"
    // loads as #ff102030 in the memory test below.
    EXPECT_EQ(m.backgroundColor, (Color{255, 0x20, 0x30, 0x40}));

    // Map properties of every type (Tiled sorts them by name when it saves).
    EXPECT_EQ(dump(m.properties), "prop dark : bool = true\n"
                                  "prop gravity : float = 9.5\n"
                                  "prop lives : int = -3\n"
                                  "prop music : file = \"music/theme.ogg\"\n"
                                  "prop none : object = object 0\n"
                                  "prop notes : string = \"line one\nline two\"\n"
                                  "prop scale : float = 2\n"
                                  "prop start : object = object 2\n"
                                  "prop tint : color = #80ff0000\n"
                                  "prop title : string = \"First steps\"\n");

    // Embedded atlas tileset with tile data; external image collection.
    ASSERT_EQ(m.tilesets.size(), 2u);
    const Tileset& terrain = *m.tilesets[0].tileset;
    EXPECT_EQ(m.tilesets[0].firstGid, 1u);
    EXPECT_EQ(terrain.source, "");
    EXPECT_EQ(terrain.image.source, "tiles.png");
    // The width agrees with the layout checked below: margin 2 on both sides, four tiles of 16 and
    // three gaps of 1 make 4 + 64 + 3 = 71.
    EXPECT_EQ(terrain.image.width, 71);
    EXPECT_EQ(terrain.spacing, 1);
    EXPECT_EQ(terrain.margin, 2);
    EXPECT_EQ(terrain.tileCount, 8);
    EXPECT_EQ(terrain.columns, 4);
    EXPECT_EQ(terrain.tileOffsetX, 1);
    EXPECT_EQ(terrain.tileOffsetY, -2);
    // Looked up by the id inside the tileset, not by gid: tile 1 here is gid 2 in the map. The
    // null check has to come before the fields are read.
    const Tile* spike = terrain.findTile(1);
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->type, "Spike");
    EXPECT_EQ(findProperty(spike->properties, "damage")->intValue, 2);
    ASSERT_EQ(spike->collision.size(), 2u);
    EXPECT_EQ(spike->collision[0].y, 8);
    EXPECT_EQ(spike->collision[0].height, 8);
    EXPECT_EQ(spike->collision[1].shape, ObjectShape::Polygon);
    EXPECT_EQ(spike->collision[1].points, (std::vector<Point>{{0, 0}, {16, 0}, {8, 8}}));
    const Tile* anim = terrain.findTile(2);
    ASSERT_EQ(anim->animation.size(), 2u);
    // A frame names its tile by the id inside the same tileset, so no first gid is added or taken
    // off.
    EXPECT_EQ(anim->animation[1].tile, 3u);
    EXPECT_EQ(anim->animation[1].durationMs, 150u);

    const Tileset& items = *m.tilesets[1].tileset;
    // The first tileset takes gids 1 to 8 for its 8 tiles, so the second one starts at 9.
    EXPECT_EQ(m.tilesets[1].firstGid, 9u);
    EXPECT_EQ(items.source, "ts/items.tsx");
    EXPECT_TRUE(items.isImageCollection());
    EXPECT_EQ(items.findTile(0)->image.source, "ts/coin.png");
    EXPECT_EQ(items.findTile(5)->image.source, "img/gem.png");  // "../img/gem.png" from ts/
    EXPECT_TRUE(items.hasTile(5));
    // Ids in an image collection may have gaps. Tiles 0 and 5 exist and 1 does not, so comparing
    // an id with the tile count cannot tell whether the tile is there.
    EXPECT_FALSE(items.hasTile(1));

    // Tile layer: gids through the file's tileset list, flags apart from the tile id.
    const Layer& ground = layerNamed(m, "Ground");
    ASSERT_EQ(ground.kind, LayerKind::Tiles);
    EXPECT_EQ(ground.tiles.width, 4);
    // A TileRef is the tile id, the index into m.tilesets and the flags, in that order. All zeros
    // is therefore a real tile, the first of the first tileset, and an empty cell has to be
    // recognised with empty().
    EXPECT_EQ(ground.tiles.at(0, 0), (TileRef{0, 0, 0}));
    EXPECT_TRUE(ground.tiles.at(2, 0).empty());
    EXPECT_EQ(ground.tiles.at(0, 1), (TileRef{0, 1, 0}));  // gid 9: items, tile 0
    // Flags are the top bits of the stored gid: 0x80000000 + 2 is gid 2 flipped horizontally,
    // which gives tile 1 of tileset 0 once the bit is masked off and the first gid 1 subtracted.
    EXPECT_EQ(ground.tiles.at(1, 1), (TileRef{1, 0, FlipHorizontal}));
    EXPECT_EQ(ground.tiles.at(2, 1), (TileRef{2, 0, FlipVertical}));
    EXPECT_EQ(ground.tiles.at(3, 1), (TileRef{0, 0, FlipDiagonal}));
    // The fourth high bit must be masked as well. Left in, gid 1 would read as 268435457 and fall
    // far outside the tilesets.
    EXPECT_EQ(ground.tiles.at(0, 2), (TileRef{0, 0, RotateHex120}));
    // Gid 14: the last first gid not above it is 9, so it belongs to tileset 1 as tile 14 - 9 = 5.
    EXPECT_EQ(ground.tiles.at(2, 2), (TileRef{5, 1, 0}));
    EXPECT_EQ(ground.tiles.at(3, 2), (TileRef{3, 0, FlipHorizontal | FlipVertical | FlipDiagonal}));
    // Column 4 is one past the right edge. It reads as empty and does not run on into the first
    // cell of the next row, which holds a tile.
    EXPECT_TRUE(ground.tiles.at(4, 0).empty());
    // tileOf goes from a cell back to the tile's data through the tileset index, so this ends at
    // the same tile 1 that findTile gave above.
    EXPECT_EQ(m.tileOf(ground.tiles.at(1, 0))->type, "Spike");

    // A hidden layer is kept, with its look as data.
    const Layer& decor = layerNamed(m, "Decor");
    EXPECT_FALSE(decor.visible);
    EXPECT_EQ(decor.opacity, 0.5);
    EXPECT_EQ(decor.tint, (Color{0x80, 0xff, 0x80, 0x00}));
    EXPECT_EQ(decor.parallaxX, 0.5);
    EXPECT_EQ(decor.parallaxY, 0.75);
    EXPECT_EQ(decor.totalOffsetX, 4);
    EXPECT_EQ(decor.totalOffsetY, -2);

    // Offsets accumulate through nested groups.
    const Layer& things = layerNamed(m, "Things");
    EXPECT_EQ(things.offsetX, 1);
    // The layer's own offset is 1 and the groups around it add the other 10. offsetX stays as
    // written, and only the total includes the parents.
    EXPECT_EQ(things.totalOffsetX, 11);
    EXPECT_EQ(things.totalOffsetY, 25);
    EXPECT_EQ(findProperty(layerNamed(m, "Actors").properties, "zone")->stringValue, "a");

    // Must be an ASSERT: the checks below index up to o[10].
    ASSERT_EQ(things.objects.size(), 11u);
    const auto& o = things.objects;
    EXPECT_EQ(o[0].name, "door");
    EXPECT_EQ(o[0].type, "Door");
    EXPECT_EQ(o[0].rotation, 90);
    EXPECT_EQ(o[0].shape, ObjectShape::Rectangle);
    EXPECT_EQ(o[1].shape, ObjectShape::Point);
    EXPECT_EQ(o[2].shape, ObjectShape::Ellipse);
    EXPECT_FALSE(o[2].visible);
    EXPECT_EQ(o[3].shape, ObjectShape::Polygon);
    EXPECT_EQ(o[4].shape, ObjectShape::Polyline);
    // Points are relative to the object's position and may be negative. The object's own y stays
    // 2.25 and is not moved to the corner of the shape.
    EXPECT_EQ(o[4].points, (std::vector<Point>{{0, 0}, {-4, 3.5}}));
    EXPECT_EQ(o[4].y, 2.25);
    EXPECT_EQ(o[5].shape, ObjectShape::Text);
    // The ampersand has to be escaped in XML, so this also checks that entities are decoded in
    // element text.
    EXPECT_EQ(o[5].text.text, "Hello & welcome");
    EXPECT_EQ(o[5].text.fontFamily, "mono");
    EXPECT_EQ(o[5].text.pixelSize, 12);
    EXPECT_TRUE(o[5].text.wrap);
    EXPECT_TRUE(o[5].text.bold);
    EXPECT_EQ(o[5].text.color, (Color{255, 0, 255, 0}));
    EXPECT_EQ(o[5].text.hAlign, "center");
    EXPECT_EQ(o[6].shape, ObjectShape::Tile);
    EXPECT_EQ(o[6].tile, (TileRef{0, 1, 0}));
    EXPECT_EQ(o[6].y, 48);  // bottom-left anchor, as written
    EXPECT_EQ(o[7].tile, (TileRef{1, 0, FlipHorizontal}));

    // Template instances: the template's tile (gid 6 in its own list = items tile 5) re-homed to
    // the map's list; instance values win, template properties fill in.
    EXPECT_EQ(o[8].id, 9u);
    EXPECT_EQ(o[8].name, "enemy");
    EXPECT_EQ(o[8].type, "Walker");
    EXPECT_EQ(o[8].x, 100);
    EXPECT_EQ(o[8].width, 16);
    EXPECT_EQ(o[8].tile, (TileRef{5, 1, 0}));
    EXPECT_EQ(o[8].templatePath, "tpl/enemy.tx");
    EXPECT_EQ(dump(o[8].properties), "prop hp : int = 3\nprop speed : float = 1.5\n");
    EXPECT_EQ(o[9].name, "boss");
    // The instance's hp takes the place of the template's instead of being added beside it, so the
    // dump lists hp once.
    EXPECT_EQ(dump(o[9].properties), "prop hp : int = 10\nprop speed : float = 1.5\n");
    // The same tile is gid 6 in the template's list but 9 + 5 = 14 in the map's. Using the wrong
    // list for either source would give another tile, or none.
    EXPECT_EQ(o[10].tile, (TileRef{5, 1, FlipHorizontal}));  // an instance's own gid is the map's

    const Layer& sky = layerNamed(m, "Sky");
    EXPECT_EQ(sky.kind, LayerKind::Image);
    EXPECT_EQ(sky.image.source, "img/bg.png");
    EXPECT_EQ(sky.image.height, 16);
    // Counts nested layers too, so it is larger than the number of top-level layers.
    EXPECT_EQ(allLayers(m).size(), 6u);
}

// Comparing dumps makes a mismatch show as readable text. A field that dump does not print is not
// compared here, so a new Map field needs a line in dump to be covered.
TEST(TiledLoad, TmjWrittenByTiledEqualsTmx) {
    EXPECT_EQ(dump(load("basic.tmj")), dump(load("basic.tmx")));
}

TEST(TiledLoad, TsjTilesetsAndTjTemplatesEqualTsxAndTx) {
    const Map json = load("basic-json-refs.tmj");
    EXPECT_EQ(json.tilesets[1].tileset->source, "ts/items.tsj");
    // The paths differ by design, items.tsj against items.tsx, so both dumps leave them out.
    // Everything else the dump prints has to match.
    EXPECT_EQ(dump(json, {.templatePaths = false, .tilesetSources = false}),
              dump(load("basic.tmx"), {.templatePaths = false, .tilesetSources = false}));
}

TEST(TiledLoad, TemplatesResolveLikeTiledsDetachTemplates) {
    // basic-detached.tmj: `tiled --export-map json --detach-templates basic.tmx`.
    EXPECT_EQ(dump(load("basic-detached.tmj")), dump(load("basic.tmx"), {.templatePaths = false}));
}

// Each layer stores the same cells in another form. The first layer serves as the reference and is
// itself pinned by explicit cells, so a mistake shared by every decoder cannot pass.
TEST(TiledLoad, EveryEncodingAndCompressionGivesTheSameCells) {
    for (const char* file : {"encodings.tmx", "encodings.tmj"}) {
        SCOPED_TRACE(file);
        const Map m = load(file);
        // Without this a file that lost its layers would pass with almost nothing compared, and
        // layers[0] would not exist.
        ASSERT_GE(m.layers.size(), 6u);
        const TileGrid& first = m.layers[0].tiles;
        // Six cells in 3 columns and 2 rows, so (2, 0) and (2, 1) are the row ends. Both carry
        // flags, which sit in the highest byte of the 32-bit gid, so a decoder that drops or swaps
        // bytes fails here.
        EXPECT_EQ(first.cells.size(), 6u);
        EXPECT_EQ(first.at(2, 0), (TileRef{1, 0, FlipHorizontal}));
        EXPECT_EQ(first.at(2, 1), (TileRef{0, 0, RotateHex120}));
        for (const Layer& l : m.layers) {
            SCOPED_TRACE(l.name);
            EXPECT_EQ(l.tiles.cells, first.cells);
        }
    }
    // The loop only asks for at least six layers, so the exact count makes sure the extra form is
    // really there.
    EXPECT_EQ(load("encodings.tmx").layers.size(), 7u);  // the TMX one adds <tile> elements
}

TEST(TiledLoad, InfiniteChunksMergeIntoOneGridWithAnOrigin) {
    const Map m = load("infinite.tmx");
    EXPECT_TRUE(m.infinite);
    const TileGrid& g = m.layers[0].tiles;
    // The grid is the bounding box of the layer's chunks. It starts at -16, -16 and is 48 x 32, so
    // it covers x from -16 to 31 and y from -16 to 15.
    EXPECT_EQ(g.originX, -16);
    EXPECT_EQ(g.originY, -16);
    EXPECT_EQ(g.width, 48);
    EXPECT_EQ(g.height, 32);
    // at() takes map coordinates and subtracts the origin itself: (-1, -1) is column 15, row 15 of
    // the stored grid. Callers must not subtract the origin a second time.
    EXPECT_EQ(g.at(-1, -1), (TileRef{0, 0, 0}));
    EXPECT_EQ(g.at(-16, -16), (TileRef{4, 0, 0}));
    EXPECT_EQ(g.at(16, 0), (TileRef{1, 0, 0}));
    EXPECT_EQ(g.at(19, 2), (TileRef{2, 0, FlipHorizontal}));
    // Inside the box but without a tile, while (-17, 0) below lies one column outside it. Both
    // read as empty, so callers need no bounds check.
    EXPECT_TRUE(g.at(0, 0).empty());
    EXPECT_TRUE(g.at(-17, 0).empty());
    // The box is worked out for each layer on its own: this one starts at y -32 where the first
    // starts at -16. Layers of one infinite map therefore cannot share cell indices.
    const TileGrid& z = m.layers[1].tiles;
    EXPECT_EQ(z.originY, -32);
    EXPECT_EQ(z.at(1, -31), (TileRef{3, 0, 0}));
    EXPECT_EQ(dump(load("infinite.tmj")), dump(m));

    // Tiled saves JSON chunks as base64; plain arrays (its CSV form) load the same way.
    MemorySource files;
    files.add("t.png", "");
    // Two chunks that do not touch, of different sizes and away from multiples of 16, so the merge
    // cannot lean on Tiled's usual 16 x 16 chunks.
    files.add("m.tmj", R"({"type":"map","orientation":"orthogonal","infinite":true,"width":1,"height":1,"tilewidth":8,
        "tileheight":8,"tilesets":[{"firstgid":1,"name":"t","tilewidth":8,"tileheight":8,"tilecount":4,"columns":2,
        "image":"t.png"}],"layers":[{"type":"tilelayer","id":1,"name":"L","chunks":[
        {"x":-2,"y":-1,"width":2,"height":1,"data":[1,0]},{"x":1,"y":0,"width":1,"height":2,"data":[0,3221225474]}]}]})");
    const Map arrays = loadMap(files, "m.tmj");
    const TileGrid& a = arrays.layers[0].tiles;
    // The chunks cover x -2 to -1 at y -1, and x 1 at y 0 to 1. Their union is x -2 to 1 and y -1
    // to 1, hence 4 x 3 cells.
    EXPECT_EQ(a.originX, -2);
    EXPECT_EQ(a.originY, -1);
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.at(-2, -1), (TileRef{0, 0, 0}));
    // 3221225474 is 0xC0000002: the horizontal and vertical bits plus gid 2, which is tile 1. The
    // number is too large for a signed 32-bit integer, so the JSON value must be read wider or
    // unsigned.
    EXPECT_EQ(a.at(1, 1), (TileRef{1, 0, FlipHorizontal | FlipVertical}));
    // The other ten of the twelve cells, among them those no chunk covers, must be empty and not
    // tile 0.
    EXPECT_EQ(std::count_if(a.cells.begin(), a.cells.end(), [](TileRef r) { return !r.empty(); }), 2);
}

// Tiled 1.8 reads an image layer without `offsetx` as an old file: its x and y are the offset and
// a lone `offsety` is lost. Its JSON keeps the offsets as written.
TEST(TiledLoad, ImageLayerOffsetsAsTiledReadsThem) {
    MemorySource files;
    files.add("bg.png", "");
    const std::string head = R"(<map version="1.8" orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">)";
    // Begins with the bracket that closes the start tag, so the strings placed before it below are
    // left open and supply only attributes.
    const std::string image = R"(><image source="bg.png" width="4" height="4"/></imagelayer>)";
    // An offsetx of 0 still counts as present. It is the attribute's presence, not its value, that
    // makes the loader take offsety.
    files.add("m.tmx", head + R"(<imagelayer id="1" name="Both" offsetx="0" offsety="24")" + image +
                           R"(<imagelayer id="2" name="OnlyY" offsety="24")" + image +
                           R"(<imagelayer id="3" name="Old" x="3" y="9")" + image + "</map>");
    const Map tmx = loadMap(files, "m.tmx");
    const auto offset = [](const Layer& l) { return std::pair(l.offsetX, l.offsetY); };
    EXPECT_EQ(offset(layerNamed(tmx, "Both")), std::pair(0.0, 24.0));
    // With no offsetx the loader turns to x and y. Neither is written, so the result is 0, 0 and
    // the 24 is dropped.
    EXPECT_EQ(offset(layerNamed(tmx, "OnlyY")), std::pair(0.0, 0.0));
    EXPECT_EQ(offset(layerNamed(tmx, "Old")), std::pair(3.0, 9.0));

    // Has x and y as well as a lone offsety, so the result 0, 24 shows that the JSON path ignores
    // x and y and does not share the TMX rule.
    files.add("m.tmj", R"({"type":"map","orientation":"orthogonal","width":1,"height":1,"tilewidth":8,"tileheight":8,
        "layers":[{"type":"imagelayer","id":1,"name":"OnlyY","image":"bg.png","offsety":24,"x":3,"y":9}]})");
    // The map is a temporary that lives to the end of this statement. That is enough because
    // offset copies the two numbers out.
    EXPECT_EQ(offset(layerNamed(loadMap(files, "m.tmj"), "OnlyY")), std::pair(0.0, 24.0));
}

TEST(TiledLoad, ProjectCompletesClassesChecksEnumsAndAddsObjectTypeDefaults) {
    const Project project = loadProjectFile(std::filesystem::path(dataDir()) / "project.tiled-project");
    ASSERT_EQ(project.enums.size(), 2u);
    ASSERT_EQ(project.classes.size(), 2u);
    ASSERT_EQ(project.objectTypes.size(), 1u);
    LoadOptions options;
    // The options hold only a pointer, so the project has to stay alive for each load that uses
    // them.
    options.project = &project;
    const Map tmx = load("classes.tmx", options);
    // An enum property keeps its storage type, string or int, next to the enum's name. For stats
    // the JSON twin writes only hp, inner.target and tint. The class supplies dir, speed and
    // inner.on, so defaults are filled in at every depth shown here.
    EXPECT_EQ(dump(tmx.properties), "prop facing : string <Dir> = \"right\"\n"
                                    "prop sides : int <Sides> = 5\n"
                                    "prop stats : class <Stats> = {\n"
                                    "  prop dir : string <Dir> = \"left\"\n"
                                    "  prop hp : int = 7\n"
                                    "  prop inner : class <Inner> = {\n"
                                    "    prop on : bool = false\n"
                                    "    prop target : object = object 1\n"
                                    "  }\n"
                                    "  prop speed : float = 1.5\n"
                                    "  prop tint : color = #ff112233\n"
                                    "}\n");
    // The object writes only hp. Its own property comes first and the defaults it lacks are
    // appended after it, so the list is not sorted by name.
    EXPECT_EQ(dump(tmx.layers[1].objects[0].properties), "prop hp : int = 9\n"
                                                         "prop facing : string <Dir> = \"left\"\n"
                                                         "prop speed : float = 2.5\n");
    // JSON class members carry no types: the project gives them (object id, colour).
    EXPECT_EQ(dump(load("classes.tmj", options)), dump(tmx));

    // Without a project the values stay as written (JSON members typed by their JSON kind).
    const Map raw = load("classes.tmj");
    // Index 2 is stats, third in the dump above. The file gives no member types, so the object
    // reference stays the int 1, the colour stays a string, inner has no class name, and no
    // defaults appear.
    EXPECT_EQ(dump(raw.properties[2].members), "prop hp : int = 7\n"
                                               "prop inner : class = {\n"
                                               "  prop target : int = 1\n"
                                               "}\n"
                                               "prop tint : string = \"#ff112233\"\n");
    EXPECT_EQ(raw.layers[1].objects[0].properties.size(), 1u);
}

// The names run z, a, m so that any sorting by the loader would show. The declared type decides
// over the JSON kind: the integer 3 becomes a float.
TEST(TiledLoad, MemorySourceKeepsPropertiesInFileOrderAndTakesClassAndFloatsWrittenAsIntegers) {
    MemorySource files;
    files.add("m.tmj", R"({"type":"map","orientation":"orthogonal","width":1,"height":1,"tilewidth":8,"tileheight":8,
        "properties":[{"name":"z","type":"float","value":3},{"name":"a","type":"color","value":"#102030"},
                      {"name":"m","type":"color","value":""}],
        "layers":[{"type":"objectgroup","id":1,"name":"o","objects":[
            {"id":4,"class":"Crate","x":1,"y":2,"properties":[{"name":"b","type":"bool","value":false}]}]}]})");
    const Map m = loadMap(files, "m.tmj");
    EXPECT_EQ(dump(m.properties), "prop z : float = 3\nprop a : color = #ff102030\nprop m : color = none\n");
    EXPECT_EQ(m.layers[0].objects[0].type, "Crate");  // 1.9+ writes "class"
}

// Guards the stored fixtures: if the installed Tiled converts basic.tmx to something that loads
// differently, the hand-kept expectations no longer describe Tiled.
TEST(TiledLoad, RealTiledConversionMatchesWhenTiledIsInstalled) {
    if (std::system("command -v tiled >/dev/null 2>&1") != 0) {
        // FAIL returns from the test, so in CI a missing tool is an error and the skip below
        // applies only to other machines.
        if (std::getenv("CI")) FAIL() << "tiled is not installed";  // CI installs it
        GTEST_SKIP() << "tiled is not installed";
    }
    // Tiled writes into HOME and wants a private runtime folder; convert in a copy of the fixtures.
    const auto tmp = std::filesystem::temp_directory_path() / ("ledge-tiled-" + std::to_string(::getpid()));
    // The process id can come round again. Files left by an earlier run would make the recursive
    // copy fail, as it does not overwrite.
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp / "xdg");
    std::filesystem::permissions(tmp / "xdg", std::filesystem::perms::owner_all);
    // The whole folder is copied because the map names its tilesets, templates and pictures by
    // relative path. The output goes beside the map so that those paths still resolve when it is
    // loaded.
    std::filesystem::copy(dataDir(), tmp / "data", std::filesystem::copy_options::recursive);
    // The offscreen platform lets the Qt program run without a display. The paths are quoted for
    // the shell because the temporary folder's name may contain spaces.
    const std::string cmd = "HOME='" + tmp.string() + "' XDG_RUNTIME_DIR='" + (tmp / "xdg").string() +
                            "' QT_QPA_PLATFORM=offscreen tiled --export-map json '" + (tmp / "data/basic.tmx").string() +
                            "' '" + (tmp / "data/out.tmj").string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    // Turned into text at once, because the files are deleted on the next line. The folder is
    // removed before the ASSERT, which would return from the test and leave it behind.
    const std::string converted = rc == 0 ? dump(loadMapFile(tmp / "data/out.tmj")) : "";
    std::filesystem::remove_all(tmp);
    ASSERT_EQ(rc, 0) << cmd;
    EXPECT_EQ(converted, dump(load("basic.tmx")));
}

}  // namespace
}  // namespace ledge::content

namespace ledge::content {
namespace {

// A PNG header is all the loader reads of a picture: signature, IHDR, width, height.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. It is 8 bytes of signature, 4 of chunk length (13) and 4 of chunk name.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG numbers are big-endian, so the highest byte goes first: 32 is written as 00 00 00 20.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
    return s + std::string(13, '\0');
}

// Files other versions of Tiled wrote, and what Tiled reads that is odd: all load, some with a
// warning that says what was made of them.
TEST(TiledLoad, OlderAndOddFilesLoadAsTiledReadsThem) {
    // States no tile count, columns or picture size, so the loader has to work all of them out
    // from the picture itself.
    const std::string tileset8x2 = R"(<tileset name="t" tilewidth="8" tileheight="8"><image source="t.png"/></tileset>)";
    // An empty warnings list demands that there are none, and an empty check is skipped. The
    // warnings must be listed in the order the loader gives them.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files; // "m.tmx" or "m.tmj" is loaded
        std::vector<std::string> warnings;         // fragments, one per warning, in order
        std::function<void(const Map&)> check = {};
    };
    const std::string csv8 = "1,2,3,4,5,6,7,8";
    // Each case gets the same 32 x 16 t.png, whatever size its tileset claims. In the chunk case,
    // cell 0, 0 is written first as gid 1 and then as gid 4 by the chunk at -1, 0, so tile 4 - 1 =
    // 3 stands.
    const Case cases[] = {
        {"a tileset without tilecount or columns (before Tiled 1.0), its picture 32 x 16",
         {{"m.tmx", R"(<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="4" height="2" tilewidth="8" tileheight="8">)"
                    R"(<tileset firstgid="1" source="t.tsx"/><layer name="L" width="4" height="2"><data encoding="csv">)" + csv8 +
                        "</data></layer></map>"},
          {"t.tsx", tileset8x2}},
         {},
         [](const Map& m) {
             // 32 / 8 = 4 columns and 16 / 8 = 2 rows, so 8 tiles.
             EXPECT_EQ(m.tilesets[0].tileset->columns, 4);
             EXPECT_EQ(m.tilesets[0].tileset->tileCount, 8);
         }},
        {"the DOCTYPE old versions wrote, in the map and the tileset",
         {{"m.tmx", R"(<?xml version="1.0"?><!DOCTYPE map SYSTEM "http://mapeditor.org/dtd/1.0/map.dtd">)"
                    R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8"><tileset firstgid="1" source="t.tsx"/></map>)"},
          {"t.tsx", R"(<?xml version="1.0"?><!DOCTYPE tileset PUBLIC "-//x//y" 'http://mapeditor.org/dtd/1.0/map.dtd'>)" + tileset8x2}},
         {}},
        {"columns and tilecount that disagree with the picture",
         {{"m.tmx", R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">)"
                    R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="2" columns="2"><image source="t.png" width="16" height="8"/></tileset></map>)"}},
         {"m.tmx: tileset 't': the tileset says columns 2, tilecount 2, picture 16 x 8 but its picture 't.png' is 32 x 16: "
          "tiles are cut from the picture as Tiled does (4 columns, 8 tiles)"},
         [](const Map& m) { EXPECT_EQ(m.tilesets[0].tileset->columns, 4); }},
        {"a tile layer larger than the map",
         {{"m.tmx", R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">)"
                    R"(<layer id="1" name="L" width="4" height="2"><data encoding="csv">0,0,0,0,0,0,0,0</data></layer></map>)"}},
         {"m.tmx: layer 'L' (id 1): the layer is 4 x 2 cells, larger than the map (2 x 2)"}},
        {"two chunks at one place",
         {{"m.tmx", R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8" infinite="1">)"
                    R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="8" columns="4"><image source="t.png"/></tileset>)"
                    R"(<layer id="1" name="L" width="2" height="2"><data encoding="csv"><chunk x="0" y="0" width="2" height="1">1,2</chunk>)"
                    R"(<chunk x="-1" y="0" width="2" height="1">3,4</chunk></data></layer></map>)"}},
         {"layer 'L' (id 1): chunks at 0,0 and -1,0 overlap: the later one's cells win"},
         [](const Map& m) { EXPECT_EQ(m.layers[0].tiles.at(0, 0).tile, 3u); }},
        {"the JSON of Tiled before 1.2: properties and tiles as objects",
         {{"m.tmj", R"({"orientation":"orthogonal","width":1,"height":1,"tilewidth":8,"tileheight":8,"version":1,)"
                    R"("properties":{"speed":2.5,"name":"x","hard":true},"propertytypes":{"speed":"float","name":"string","hard":"bool"},)"
                    R"("tilesets":[{"firstgid":1,"name":"c","tilewidth":8,"tileheight":8,"columns":0,"tilecount":2,)"
                    R"("tiles":{"0":{"image":"t.png"},"3":{"image":"t.png"}},"tileproperties":{"3":{"solid":true}},)"
                    R"("tilepropertytypes":{"3":{"solid":"bool"}}}],"layers":[]})"}},
         {},
         [](const Map& m) {
             // In this form the types stand in a parallel object, propertytypes, and are matched
             // to the values by property name.
             EXPECT_EQ(findProperty(m.properties, "speed")->floatValue, 2.5);
             const Tileset& c = *m.tilesets[0].tileset;
             ASSERT_EQ(c.tiles.size(), 2u);
             // The tiles are keyed by id, "0" and "3", so the second entry has id 3 although
             // tilecount is 2. Position in the list is not the id.
             EXPECT_EQ(c.tiles[1].id, 3u);
             // The value comes from tileproperties, a separate object that has to be joined to the
             // tile through the same key, "3".
             EXPECT_TRUE(findProperty(c.tiles[1].properties, "solid")->boolValue);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource files(c.files);
        files.add("t.png", pngHeader(32, 16));
        const std::string entry = c.files.count("m.tmx") ? "m.tmx" : "m.tmj";
        const Map m = loadMap(files, entry);
        // Must be an ASSERT, as the loop below uses one index for both lists.
        ASSERT_EQ(m.warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            const LoadWarning& w = m.warnings[i];
            // Joins the parts as "file: place: message", leaving out a blank place. A case can
            // therefore match from the file name, from the place or on the message alone.
            const std::string line = w.file + ": " + (w.place.empty() ? "" : w.place + ": ") + w.message;
            EXPECT_NE(line.find(c.warnings[i]), std::string::npos) << line;
        }
        // Runs last, once the warnings have matched. An ASSERT inside a check leaves only that
        // check, and the loop goes on to the next case.
        if (c.check) c.check(m);
    }
}

// Collecting, a fault confined to one object or layer leaves it out and the load goes on, so every
// fault is listed.
TEST(TiledLoad, CollectingListsEveryFault) {
    MemorySource files;
    // Objects 1, 3, 4 and 5 have an x that is not finite, 1e999 because it overflows a double.
    // Object 2 is good. Layer L uses gids 1 and 2 although the map has no tileset.
    files.add("m.tmx", R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">)"
                       R"(<objectgroup id="1" name="O"><object id="1" x="nan"/><object id="2" x="1"/><object id="3" x="inf"/>)"
                       R"(<object id="4" x="1e999"/><object id="5" x="-nan"/></objectgroup>)"
                       R"(<layer id="2" name="L" width="2" height="2"><data encoding="csv">1,2</data></layer></map>)");
    std::vector<LoadError> errors;
    LoadOptions options;
    // Setting this pointer is what turns collecting on. The caller owns the list, which must
    // outlive the load.
    options.errors = &errors;
    const Map m = loadMap(files, "m.tmx", options);
    ASSERT_EQ(errors.size(), 5u);
    // Errors come in file order, the four objects before the layer. The layer counts once although
    // both of its cells are bad.
    for (int i : {0, 1, 2, 3}) EXPECT_NE(errors[std::size_t(i)].message().find("is not a finite number"), std::string::npos);
    EXPECT_EQ(errors[4].place(), "layer 'L' (id 2)");
    // Only the tile layer is dropped. The object layer stays with its one good object, so a
    // collected map may be incomplete and the caller has to look at the error list.
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].objects.size(), 1u);
    EXPECT_EQ(m.layers[0].objects[0].id, 2u);
    EXPECT_THROW(loadMap(files, "m.tmx"), LoadError) << "not collecting, the first fault refuses the map";
}

}  // namespace
}  // namespace ledge::content

namespace ledge::content {
namespace {

// A project may name a JSON object types file (Tiled's export of them) as well as an XML one, and
// a project from Tiled 1.7 writes its enums without a "type".
TEST(TiledLoad, ProjectsReadJsonObjectTypesAndOldEnums) {
    MemorySource files;
    // The enum has no "type", so it must be recognised by its shape alone. The object types are in
    // a second file, which is read through the same source.
    files.add("p.tiled-project", R"({"objectTypesFile":"objecttypes.json","propertyTypes":[{"id":1,"name":"State","values":["Open","Shut"]}]})");
    files.add("objecttypes.json", R"([{"name":"Door","color":"#ff729fcf","properties":[)"
                                  R"({"name":"state","type":"string","propertytype":"State","value":"Shut"},{"name":"speed","type":"float","value":2}]},)"
                                  R"({"name":"NPC","color":"#ffa0a0a4"}])");
    const Project p = loadProject(files, "p.tiled-project");
    ASSERT_EQ(p.enums.size(), 1u);
    EXPECT_EQ(p.enums[0].values, (std::vector<std::string>{"Open", "Shut"}));
    ASSERT_EQ(p.objectTypes.size(), 2u);
    // The defaults keep file order, state before speed, and the enum's name is carried along with
    // the value.
    EXPECT_EQ(dump(p.findObjectType("Door")->defaults), "prop state : string <State> = \"Shut\"\nprop speed : float = 2\n");
    // A type without properties is still found, with no defaults. Only a name that is not listed
    // counts as unknown.
    EXPECT_TRUE(p.findObjectType("NPC")->defaults.empty());
}

}  // namespace
}  // namespace ledge::content
