// Malformed and hostile maps: each must fail with a clear message naming the file and the place,
// never crash, hang or allocate without bound.
#include "content/TiledLoader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ledge::content {
namespace {

// Four tiles from firstgid 1 make gids 1 to 4 valid. The case with gid 5 relies on this: 5 - 1 =
// 4, while the tile ids run from 0 to 3. The text also serves as the content of external tileset
// files and as a document with the wrong root element.
const std::string kTileset = R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2">)"
                             R"(<image source="t.png" width="16" height="16"/></tileset>)";

// Builds a whole map document that is valid by default, so a case replaces just the part it wants
// to break. The size is passed as attribute text and not as numbers, which lets a case write
// width="-2" or width="2px". Tilesets go before the body, so layers can use their gids.
std::string tmx(const std::string& body, const std::string& tilesets = kTileset,
                const std::string& orientation = "orthogonal", const std::string& size = R"(width="2" height="2")") {
    return R"(<?xml version="1.0" encoding="UTF-8"?><map version="1.8" orientation=")" + orientation + "\" " + size +
           R"( tilewidth="8" tileheight="8">)" + tilesets + body + "</map>";
}

// The fixed id and name are what the expected messages quote as "layer 'L' (id 1)". The default
// size needs 2 * 2 = 4 values. Attributes are passed as text, so a case can combine an encoding
// with a compression, or pass none and use <tile> elements. Two calls in one map repeat id 1; the
// case that does so expects the cell budget message, 4 + 4 = 8 cells against a limit of 6, and not
// the one for a repeated layer id.
std::string layer(const std::string& data, const std::string& attrs = R"(encoding="csv")",
                  const std::string& size = R"(width="2" height="2")") {
    return R"(<layer id="1" name="L" )" + size + "><data " + attrs + ">" + data + "</data></layer>";
}

// An empty compression leaves the attribute out altogether instead of writing an empty one. Once
// decoded and inflated, the payload of this 2 x 2 layer has to be 2 * 2 * 4 = 16 bytes, the number
// quoted in the messages about a wrong size.
std::string base64Layer(const std::string& compression, const std::string& payload) {
    return layer(payload, compression.empty() ? R"(encoding="base64")"
                                              : R"(encoding="base64" compression=")" + compression + "\"");
}

// The property is called n, hence "property 'n'" in the expected messages. The value is pasted in
// unescaped, so it must not hold a double quote, "<" or a bare "&": those would break the XML
// before the property is looked at.
std::string mapProperty(const std::string& type, const std::string& value) {
    return tmx(R"(<properties><property name="n" type=")" + type + R"(" value=")" + value + R"("/></properties>)");
}

// The layer's fixed id and name give the "layer 'O' (id 2)" part of the expected places. Object
// ids are up to the caller, who repeats one on purpose in the duplicate id case.
std::string objects(const std::string& body) { return tmx(R"(<objectgroup id="2" name="O">)" + body + "</objectgroup>"); }

// The same tileset as kTileset in JSON form, so gids 1 to 4 are valid in both formats.
const std::string kJsonTileset = R"({"firstgid":1,"name":"t","tilewidth":8,"tileheight":8,"tilecount":4,"columns":2,)"
                                 R"("image":"t.png","imagewidth":16,"imageheight":16})";

// The layers text is a list of array items without the brackets. The extra text lands right after
// the closing bracket of the layers, so it has to begin with its own comma, as in ,"x":[[]].
// Orientation comes last because few cases change it.
std::string tmj(const std::string& layers, const std::string& extra = "", const std::string& orientation = "orthogonal") {
    return R"({"type":"map","orientation":")" + orientation +
           R"(","width":2,"height":2,"tilewidth":8,"tileheight":8,"tilesets":[)" + kJsonTileset +
           "],\"layers\":[" + layers + "]" + extra + "}";
}

// The data is raw JSON, brackets included, so a case can pass too few values, strings, or a number
// such as 4294967296, which is one more than 32 bits can hold.
std::string jsonLayer(const std::string& data) {
    return R"({"type":"tilelayer","id":1,"name":"L","width":2,"height":2,"data":)" + data + "}";
}

// The value is raw JSON as well: 2.5 goes in bare, while a string brings its own quotes. That is
// how a case tells a wrong JSON type from a wrong number.
std::string jsonProperty(const std::string& type, const std::string& value) {
    return tmj("", R"(,"properties":[{"name":"n","type":")" + type + R"(","value":)" + value + "}]");
}

// All the opening texts come first, then all the closing ones: "[" and "]" with n = 3 give [[[]]].
// The cases use 100 levels, well past the limit of 64 named in the expected messages, so the exact
// count of the enclosing levels does not matter.
std::string nested(const std::string& open, const std::string& close, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

// Each group gets its own id, 1 to n, because a repeated layer id is an error of its own and could
// hide the one wanted. The case uses 40 groups: more than the 32 allowed, but with the map element
// around them just 41 elements deep, so the limit of 64 XML elements is not what stops it.
std::string nestedGroups(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<group id=\"" + std::to_string(i + 1) + "\" name=\"g\">";
    for (int i = 0; i < n; ++i) s += "</group>";
    return s;
}

// A small project for the warning test. The enum Dir knows left and right, so "up" is a value it
// lacks; the class Stats has the single int member hp, so "mana" is an unknown member and a string
// for hp has the wrong type. Renaming any of these changes the expected messages.
Project testProject() {
    Project p;
    p.enums.push_back({"Dir", false, false, {"left", "right"}});
    Property hp;
    hp.name = "hp";
    hp.type = PropertyType::Int;
    p.classes.push_back({"Stats", {hp}});
    return p;
}

// One row of the table: the files to serve, the text the error must contain, and an optional
// change to the load options. Rows list their values by position, so a new field belongs at the
// end, with a default.
struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // "m.tmx" or "m.tmj" is loaded
    std::string expected;                      // a fragment of what()
    // Left empty by rows that run with the default options. The others use it to lower a single
    // limit, so that a short document is enough to pass it.
    std::function<void(LoadOptions&)> tweak = {};
};

// Each row is loaded from memory and must end in a LoadError whose text contains the expected
// fragment. Matching a fragment lets a row check just the part it is about, be it the file, the
// place or the reason.
TEST(TiledHostile, EveryBadInputFailsWithAClearMessage) {
    const Project project = testProject();
    // A flat array of 200 zeros: one to start with and 199 added by the loop. That alone is over
    // the limit of 150 values set by its case, however the rest of the map is counted, and being
    // flat it stays clear of the nesting limit.
    const std::string longChain = [] {
        std::string s = "0";
        for (int i = 1; i < 200; ++i) s += ",0";
        return "[" + s + "]";
    }();
    // Numbers in the expected texts follow from the input. Chunks at x -40000 and 40000, one cell
    // wide, span 40001 + 40000 = 80001 columns. A chunk at 2147483640 with width 16 ends at
    // 2147483656, past 2147483647. Four tiles from gid 1 and more from gid 3 share gids 3 to 4.
    // The attribute case has 24 elements and attributes against a limit of 20: 7 for the map, 11
    // for the tileset with its image, 6 for <a>. Bytes such as \xff sit in ordinary literals,
    // since raw strings keep escapes as typed.
    const std::vector<Case> cases = {
        // Broken documents.
        {"truncated XML", {{"m.tmx", R"(<?xml version="1.0"?><map orientation="orthogonal" width="2")"}}, "m.tmx: XML error at line 1"},
        {"truncated JSON", {{"m.tmj", R"({"type":"map","layers":[)"}}, "m.tmj: JSON parse error"},
        {"JSON with bad UTF-8", {{"m.tmj", "{\"type\":\"map\",\"name\":\"\xff\"}"}}, "ill-formed UTF-8"},
        {"neither XML nor JSON", {{"m.tmx", "hello"}}, "m.tmx: neither XML nor JSON"},
        {"empty file", {{"m.tmx", ""}}, "neither XML nor JSON"},
        {"wrong root element", {{"m.tmx", kTileset}}, "root element is <tileset>, expected <map>"},
        {"JSON of another type", {{"m.tmj", R"({"type":"tileset"})"}}, R"("type" is not "map")"},
        {"DOCTYPE with entities", {{"m.tmx", R"(<?xml version="1.0"?><!DOCTYPE map [<!ENTITY a "aaaaaaaa">]>)" + tmx("")}},
         "XML DOCTYPE with an internal subset or entity declarations is not allowed"},
        {"DOCTYPE naming a DTD with an internal subset too",
         {{"m.tmx", R"(<?xml version="1.0"?><!DOCTYPE map SYSTEM "http://mapeditor.org/dtd/1.0/map.dtd" [<!ENTITY a "b">]>)" + tmx("")}},
         "XML DOCTYPE with an internal subset or entity declarations is not allowed"},
        {"DOCTYPE of a parameter entity", {{"m.tmx", R"(<?xml version="1.0"?><!DOCTYPE map SYSTEM "%a;">)" + tmx("")}},
         "XML DOCTYPE with an internal subset"},
        {"XML nested too deep", {{"m.tmx", tmx(nested("<a>", "</a>", 100))}}, "XML nests deeper than 64 elements"},
        {"JSON nested too deep", {{"m.tmj", tmj("", ",\"x\":" + nested("[", "]", 100))}}, "JSON nests deeper than 64 levels"},
        {"JSON with too many values", {{"m.tmj", tmj("", ",\"x\":" + longChain)}}, "JSON has more than 150 values",
         [](LoadOptions& o) { o.limits.maxJsonValues = 150; }},
        {"XML with too many attributes", {{"m.tmx", tmx(R"(<a b="" c="" d="" e="" f=""/>)")}}, "XML has more than 20 elements and attributes",
         [](LoadOptions& o) { o.limits.maxXmlMarkup = 20; }},
        {"file too large", {{"m.tmx", tmx("")}}, "m.tmx: file is larger than 64 bytes",
         [](LoadOptions& o) { o.limits.maxFileBytes = 64; }},

        // Only orthogonal maps.
        {"isometric", {{"m.tmx", tmx("", kTileset, "isometric")}}, "orientation 'isometric' is not supported"},
        {"staggered", {{"m.tmj", tmj("", "", "staggered")}}, "orientation 'staggered' is not supported"},
        {"hexagonal", {{"m.tmx", tmx("", kTileset, "hexagonal")}}, "orientation 'hexagonal' is not supported"},
        {"unknown orientation", {{"m.tmx", tmx("", kTileset, "")}}, "orientation '' is not supported"},

        // Sizes.
        {"negative map width", {{"m.tmx", tmx("", kTileset, "orthogonal", R"(width="-2" height="2")")}},
         "attribute 'width' = '-2' is not an integer in 1..65536"},
        {"junk after a number", {{"m.tmx", tmx("", kTileset, "orthogonal", R"(width="2px" height="2")")}},
         "attribute 'width' = '2px' is not an integer"},
        {"JSON width as a string", {{"m.tmj", R"({"type":"map","orientation":"orthogonal","width":"2"})"}},
         R"('width' = "2" is not an integer)"},
        {"huge layer", {{"m.tmx", tmx(layer("0", R"(encoding="csv")", R"(width="65536" height="65536")"))}},
         "layer 'L' (id 1): size 65536 x 65536 has more than 4194304 cells"},
        {"cells over the total budget", {{"m.tmx", tmx(layer("0,0,0,0") + layer("0,0,0,0"))}}, "too many tile cells in all (limit 6)",
         [](LoadOptions& o) { o.limits.maxTotalCells = 6; }},
        {"chunks far apart",
         {{"m.tmx", tmx(R"(<layer id="1" name="L" width="2" height="2"><data encoding="csv">)"
                        R"(<chunk x="-40000" y="0" width="1" height="1">1</chunk><chunk x="40000" y="0" width="1" height="1">1</chunk>)"
                        "</data></layer>")}},
         "layer 'L' (id 1): chunks span 80001 x 1 cells, more than the limit"},

        // Tile data.
        {"too few CSV values", {{"m.tmx", tmx(layer("1,2,3"))}}, "m.tmx: layer 'L' (id 1): CSV tile data has 3 values, expected 4"},
        {"too many CSV values", {{"m.tmx", tmx(layer("1,2,3,4,1"))}}, "CSV tile data has more than 4 values"},
        {"CSV value past 2^32", {{"m.tmx", tmx(layer("4294967296,0,0,0"))}}, "CSV value #1 '4294967296' does not fit in 32 bits"},
        {"negative CSV value", {{"m.tmx", tmx(layer("0,-1,0,0"))}}, "CSV value #2 '-1' is not a tile id"},
        {"empty CSV value", {{"m.tmx", tmx(layer("1,,2,3"))}}, "empty value #2 in CSV tile data"},
        {"CSV values without commas", {{"m.tmx", tmx(layer("1 2,3,4"))}}, "expected ',' after CSV value #1"},
        {"bad base64", {{"m.tmx", tmx(base64Layer("", "AAAA*AAA"))}}, "invalid base64 character"},
        {"base64 of the wrong size", {{"m.tmx", tmx(base64Layer("", "AQAAAAIAAAADAAAA"))}}, "base64 tile data has 12 bytes, expected 16"},
        {"zlib bomb",
         {{"m.tmx", tmx(base64Layer("zlib", "eNrtwQEBAAAAgJD+r+4ICgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAGoADwAB"))}},
         "layer 'L' (id 1): compressed tile data inflates past width * height * 4 bytes"},
        {"zstd bomb without a frame size",
         {{"m.tmx", tmx(base64Layer("zstd", "KLUv/QRoTAAACAABAPz/ORACAgAQAAIAEAACABAAAgAQAAIAEAACABAAAwAQAPE+FuE="))}},
         "compressed tile data inflates past width * height * 4 bytes"},
        {"truncated zlib", {{"m.tmx", tmx(base64Layer("zlib", "eJxjZGBgYAJiZiBmAQ=="))}}, "compressed tile data is truncated"},
        {"zlib too short", {{"m.tmx", tmx(base64Layer("gzip", "eJxjZGBgYAJiAAAYAAQ="))}}, "inflates to 8 bytes, expected 16"},
        {"bytes after the zlib stream", {{"m.tmx", tmx(base64Layer("zlib", "eJxjZGBgYAJiZiBmAWIAAGAAC3h4"))}},
         "trailing bytes after the compressed tile data"},
        {"corrupt zlib", {{"m.tmx", tmx(base64Layer("zlib", "AAAAAAAA"))}}, "corrupt compressed tile data"},
        {"corrupt zstd", {{"m.tmx", tmx(base64Layer("zstd", "AAAAAAAA"))}}, "corrupt zstd tile data"},
        {"unknown compression", {{"m.tmx", tmx(base64Layer("lz4", "AAAA"))}}, "unknown tile data compression 'lz4'"},
        {"unknown encoding", {{"m.tmx", tmx(layer("00", R"(encoding="hex")"))}}, "unknown tile data encoding 'hex'"},
        {"compressed CSV", {{"m.tmx", tmx(layer("1,2,3,4", R"(encoding="csv" compression="zlib")"))}}, "CSV tile data cannot be compressed"},
        {"too few <tile> elements", {{"m.tmx", tmx(layer(R"(<tile gid="1"/><tile/><tile/>)", ""))}}, "3 <tile> elements, expected 4"},
        {"JSON tile data past 2^32", {{"m.tmj", tmj(jsonLayer("[4294967296,0,0,0]"))}}, "tile data value #1 4294967296 is not a 32-bit tile id"},
        {"JSON tile data count", {{"m.tmj", tmj(jsonLayer("[1,2,3]"))}}, "tile data has 3 values, expected 4"},
        {"JSON tile data of strings", {{"m.tmj", tmj(jsonLayer(R"(["1","2","3","4"])"))}}, "tile data value #1 \"1\" is not a 32-bit tile id"},

        // Gids and tilesets.
        {"gid past the tileset", {{"m.tmx", tmx(layer("5,0,0,0"))}}, "gid 5 names tile 4, which tileset 't' does not have"},
        {"gid before the first tileset",
         {{"m.tmx", tmx(layer("1,0,0,0"), R"(<tileset firstgid="3" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/></tileset>)")}},
         "gid 1 belongs to no tileset"},
        {"firstgids out of order",
         {{"m.tmx", tmx("", R"(<tileset firstgid="5" name="a" tilewidth="8" tileheight="8"/><tileset firstgid="1" name="b" tilewidth="8" tileheight="8"/>)")}},
         "firstgid 1 does not follow 5"},
        {"tile listed twice", {{"m.tmx", tmx("", R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/><tile id="1"/><tile id="1"/></tileset>)")}},
         "tileset 't': tile 1 is listed twice"},
        {"animation frame of a missing tile",
         {{"m.tmx", tmx("", R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/><tile id="1"><animation><frame tileid="9" duration="10"/></animation></tile></tileset>)")}},
         "tileset 't' > tile 1: animation frame names tile 9"},
        {"template in a tile's collision",
         {{"m.tmx", tmx("", R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/><tile id="1"><objectgroup><object id="1" template="a.tx"/></objectgroup></tile></tileset>)")}},
         "template instances are not supported here"},
        {"tile object in a tile's collision",
         {{"m.tmx", tmx("", R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/><tile id="1"><objectgroup><object id="1" gid="1"/></objectgroup></tile></tileset>)")}},
         "tile objects are not supported here"},

        // References to other files.
        {"map used as its own tileset", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="m.tmx"/>)")}}, "refers back to itself (m.tmx -> m.tmx)"},
        {"template cycle",
         {{"m.tmx", objects(R"(<object id="1" template="a.tx" x="0" y="0"/>)")},
          {"a.tx", R"(<template><tileset firstgid="1" source="a.tx"/><object/></template>)"}},
         "a.tx: tileset 'a.tx': file 'a.tx' refers back to itself (m.tmx -> a.tx -> a.tx)"},
        {"template of a template",
         {{"m.tmx", objects(R"(<object id="1" template="a.tx" x="0" y="0"/>)")},
          {"a.tx", R"(<template><object template="b.tx"/></template>)"}},
         "a.tx: a template's object cannot use a template"},
        {"tileset outside the folder", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="../x.tsx"/>)")}},
         "tileset '../x.tsx': path leaves the level's root folder"},
        {"absolute tileset path", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="/etc/passwd"/>)")}}, "absolute paths are not allowed"},
        {"backslash in a path", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="ts\x.tsx"/>)")}}, "backslashes are not allowed"},
        {"URL as a path", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="file:///etc/passwd"/>)")}}, "URL schemes and drive letters are not allowed"},
        {"missing tileset", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="nope.tsx"/>)")}}, "tileset 'nope.tsx': file not found"},
        {"missing template", {{"m.tmx", objects(R"(<object id="4" name="e" template="nope.tx"/>)")}},
         "layer 'O' (id 2) > object 'e' (id 4): template 'nope.tx': file not found"},
        {"missing image", {{"m.tmx", tmx(R"(<imagelayer id="3" name="I"><image source="missing.png"/></imagelayer>)")}},
         "layer 'I' (id 3): image 'missing.png': file not found"},
        {"file property outside the folder", {{"m.tmx", mapProperty("file", "../../secret")}},
         "property 'n': file '../../secret': path leaves the level's root folder"},
        {"too many files", {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="a.tsx"/>)")}, {"a.tsx", kTileset}}, "too many files (limit 1)",
         [](LoadOptions& o) { o.limits.maxFiles = 1; }},

        // Properties.
        {"int property of letters", {{"m.tmx", mapProperty("int", "abc")}}, "m.tmx: property 'n': int value 'abc' is not an integer"},
        {"int property with junk", {{"m.tmx", mapProperty("int", "12abc")}}, "int value '12abc' is not an integer"},
        {"int property of a float", {{"m.tmx", mapProperty("int", "1.5")}}, "int value '1.5' is not an integer"},
        {"int property out of range", {{"m.tmx", mapProperty("int", "3000000000")}}, "int value '3000000000' is out of range"},
        {"NaN float", {{"m.tmx", mapProperty("float", "nan")}}, "float value 'nan' is not a finite number"},
        {"infinite float", {{"m.tmx", mapProperty("float", "inf")}}, "float value 'inf' is not a finite number"},
        {"float past double", {{"m.tmx", mapProperty("float", "1e999")}}, "float value '1e999' is not a finite number"},
        {"bool of another word", {{"m.tmx", mapProperty("bool", "yes")}}, "bool value 'yes' is not true or false"},
        {"short colour", {{"m.tmx", mapProperty("color", "#12345")}}, "color value '#12345' is not #AARRGGBB or #RRGGBB"},
        {"negative object id", {{"m.tmx", mapProperty("object", "-1")}}, "object value '-1' is not an object id"},
        {"unknown property type", {{"m.tmx", mapProperty("vector", "1")}}, "unknown property type 'vector'"},
        {"JSON int property of a float", {{"m.tmj", jsonProperty("int", "2.5")}}, "property 'n': int value 2.5 is not an integer"},
        {"JSON int property saved as a string", {{"m.tmj", jsonProperty("int", R"("abc")")}}, R"(int value "abc" is not an integer)"},
        {"JSON object id of a string", {{"m.tmj", jsonProperty("object", R"("3")")}}, "is not an object id"},
        {"JSON class of an array", {{"m.tmj", jsonProperty("class", "[1]")}}, "class value is not a JSON object"},
        {"class nested too deep",
         {{"m.tmx", tmx(R"(<properties><property name="a" type="class"><properties><property name="b" type="class"><properties>)"
                        R"(<property name="c" type="class"/></properties></property></properties></property></properties>)")}},
         "property 'a' > property 'b' > property 'c': class properties nest more than 2 deep",
         [](LoadOptions& o) { o.limits.maxClassDepth = 2; }},

        // Holes found with hostile files.
        {"two objects with one id",
         {{"m.tmx", objects(R"(<object id="3" name="a"/><object id="3" name="b"/>)")}},
         "m.tmx: layer 'O' (id 2) > object 'b' (id 3): object id 3 is used twice: by object 'a' (id 3) in layer 'O' "
         "(id 2) and by this object"},
        {"two layers with one id",
         {{"m.tmx", tmx(R"(<objectgroup id="2" name="A"/><group id="5" name="G"><objectgroup id="2" name="B"/></group>)")}},
         "m.tmx: layer 'B' (id 2): layer id 2 is used twice: by layer 'A' (id 2) and by this layer"},
        {"a name that is not UTF-8", {{"m.tmx", objects("<object id=\"1\" name=\"a\xff\"/>")}},
         "m.tmx: layer 'O' (id 2): attribute 'name' is not valid UTF-8"},
        {"a class that is not UTF-8", {{"m.tmx", objects("<object id=\"1\" type=\"\xc0\xaf\"/>")}},
         "object id 1: attribute 'type' is not valid UTF-8"},
        {"a property value that is not UTF-8", {{"m.tmx", mapProperty("string", "\xed\xa0\x80")}},
         "property 'n': attribute 'value' is not valid UTF-8"},
        {"a multi-line property value that is not UTF-8",
         {{"m.tmx", tmx("<properties><property name=\"n\">a\n\xfe</property></properties>")}},
         "property 'n': the value is not valid UTF-8"},
        {"a broken tileset names the map that uses it",
         {{"m.tmx", tmx("", R"(<tileset firstgid="1" source="ts/a.tsx"/>)")},
          {"ts/a.tsx", R"(<tileset name="a" tilewidth="wide" tileheight="8"/>)"}},
         "ts/a.tsx: attribute 'tilewidth' = 'wide' is not an integer in 1..65536 (used by m.tmx: tileset 'ts/a.tsx')"},
        {"a broken template names the map that uses it",
         {{"m.tmx", objects(R"(<object id="4" name="e" template="tpl/e.tx" x="0" y="0"/>)")},
          {"tpl/e.tx", R"(<template><object x="nan"/></template>)"}},
         "tpl/e.tx: object id 0: attribute 'x' = 'nan' is not a finite number (used by m.tmx: layer 'O' (id 2) > "
         "object 'e' (id 4))"},
        {"firstgids that overlap",
         {{"m.tmx", tmx("", kTileset + R"(<tileset firstgid="3" name="second" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png"/></tileset>)")}},
         "tileset 'second' (firstgid 3) overlaps tileset 't' (firstgid 1), which has 4 tiles: gids 3 to 4 would name both"},
        {"a chunk past the largest coordinate",
         {{"m.tmx", tmx(R"(<layer id="1" name="L" width="2" height="2"><data encoding="csv">)"
                        R"(<chunk x="2147483640" y="-5" width="16" height="1">0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0</chunk></data></layer>)")}},
         "layer 'L' (id 1): chunk at 2147483640,-5: its far edge (2147483656,-4) passes the largest cell coordinate"},

        // Layers and objects.
        {"groups nested too deep", {{"m.tmx", tmx(nestedGroups(40))}}, "groups nest more than 32 deep"},
        {"too many objects", {{"m.tmx", objects(R"(<object id="1"/><object id="2"/><object id="3" name="third"/>)")}},
         "object 'third' (id 3): too many objects (limit 2)", [](LoadOptions& o) { o.limits.maxObjects = 2; }},
        {"malformed polygon", {{"m.tmx", objects(R"(<object id="1"><polygon points="0,0 1"/></object>)")}}, "object id 1: point '1' is not 'x,y'"},
        {"NaN object position", {{"m.tmx", objects(R"(<object id="1" x="nan"/>)")}}, "attribute 'x' = 'nan' is not a finite number"},
        {"JSON layers of an object", {{"m.tmj", R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":8,"tileheight":8,"layers":{}})"}},
         "'layers' is not an array"},
        {"JSON unknown layer type", {{"m.tmj", tmj(R"({"type":"foo","id":7,"name":"X"})")}}, "layer 'X' (id 7): unknown layer type 'foo'"},
        {"JSON visible of a string", {{"m.tmj", tmj(R"({"type":"group","id":1,"name":"G","visible":"yes"})")}}, "'visible' is not a boolean"},
        {"JSON polygon of an object",
         {{"m.tmj", tmj(R"({"type":"objectgroup","id":1,"name":"O","objects":[{"id":3,"name":"p","polygon":{}}]})")}},
         "layer 'O' (id 1) > object 'p' (id 3): points are not an array"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure reported below; without it, failures from this shared
        // loop would not say which row they belong to.
        SCOPED_TRACE(c.name);
        // A new source and new options for each row, so neither files nor lowered limits carry
        // over to the next one.
        MemorySource files(c.files);
        // The shared tilesets name this image. Without it a row could fail with a missing image
        // instead of the error it is there for. The content is not a real picture; the name has to
        // exist, which is what the loader asks for here.
        files.add("t.png", "png");
        LoadOptions options;
        // Calling an empty std::function throws std::bad_function_call, so rows without a tweak
        // must be skipped.
        if (c.tweak) c.tweak(options);
        // Chosen by which file the row holds; m.tmx wins if both are there.
        const std::string entry = c.files.count("m.tmx") ? "m.tmx" : "m.tmj";
        try {
            loadMap(files, entry, options);
            // Reached when the bad input loads. ADD_FAILURE does not leave the test, so the
            // remaining rows still run. Any other exception type is not caught below and ends the
            // test as a failure, so the loader has to report bad input as LoadError.
            ADD_FAILURE() << "loaded without an error";
        } catch (const LoadError& e) {
            // npos means the fragment was not found; the full message is printed then, so the two
            // can be compared.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// Values that do not fit the project's types load as the map writes them, with a warning naming
// the place: Tiled opens such maps and keeps the values.
TEST(TiledHostile, ValuesTheProjectsTypesDoNotKnowAreKeptWithAWarning) {
    // Declared outside the loop because the options keep just a pointer to it, and it has to
    // outlive each load.
    const Project project = testProject();
    // Like Case, but the expected text is a warning, and there is no tweak because all rows share
    // the same options.
    struct Warned {
        const char* name;
        std::map<std::string, std::string> files;
        std::string expected;
    };
    // Each row breaks the project's types in one way and has one property at the top of the map.
    // In the flag row, "left" is known and "up" is not, and the warning quotes the whole value,
    // 'left,up'. In the last row the place goes down to the member: property 's' > member 'hp'.
    const std::vector<Warned> cases = {
        {"enum value not in the project", {{"m.tmx", tmx(R"(<properties><property name="d" propertytype="Dir" value="up"/></properties>)")}},
         "property 'd': value 'up' is not in enum 'Dir': kept as written"},
        {"flag not in the project", {{"m.tmx", tmx(R"(<properties><property name="d" propertytype="Dir" value="left,up"/></properties>)")}},
         "property 'd': value 'left,up' is not in enum 'Dir'"},
        {"enum not in the project", {{"m.tmx", tmx(R"(<properties><property name="d" propertytype="Way" value="up"/></properties>)")}},
         "property 'd': the project has no enum 'Way'"},
        {"class not in the project", {{"m.tmx", tmx(R"(<properties><property name="s" type="class" propertytype="Nope"/></properties>)")}},
         "property 's': the project has no class 'Nope'"},
        {"class member not in the project",
         {{"m.tmj", tmj("", R"(,"properties":[{"name":"s","type":"class","propertytype":"Stats","value":{"mana":1}}])")}},
         "property 's': class 'Stats' has no member 'mana': kept as written"},
        {"class member of the wrong type",
         {{"m.tmj", tmj("", R"(,"properties":[{"name":"s","type":"class","propertytype":"Stats","value":{"hp":"lots"}}])")}},
         "property 's' > member 'hp': value is a string, class 'Stats' wants a int: kept as written"},
    };
    for (const Warned& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource files(c.files);
        files.add("t.png", "png");
        LoadOptions options;
        options.requireImages = false;
        // Without a project the loader has no enums and classes to compare the values with.
        options.project = &project;
        // No try block on purpose: these maps have to load, and an exception here fails the test.
        const Map m = loadMap(files, c.files.count("m.tmx") ? "m.tmx" : "m.tmj", options);
        // Exactly one warning: a second one for the same value would fail as well. ASSERT is
        // needed because warnings[0] is read next, and it stops the whole test, so later rows do
        // not run after a failure here.
        ASSERT_EQ(m.warnings.size(), 1u);
        // Place and message are separate fields; joining them with ": " gives the form the table
        // is written in.
        EXPECT_NE((m.warnings[0].place + ": " + m.warnings[0].message).find(c.expected), std::string::npos)
            << m.warnings[0].place << ": " << m.warnings[0].message;
        // Counts the properties at the top of the map. It shows that the property was not dropped,
        // but does not look at its value.
        ASSERT_EQ(m.properties.size(), 1u) << "the property is kept";
    }
}

// Callers can read the parts of an error separately, and what() has to be those parts joined with
// ": ". The input is a 2 x 2 layer with three values, so the place is the layer and the message
// counts 3 against 4.
TEST(TiledHostile, ErrorsSplitIntoFilePlaceAndMessage) {
    MemorySource files;
    files.add("m.tmx", tmx(layer("1,2,3")));
    // The tileset refers to t.png, so a file of that name has to be there for the layer to be the
    // one thing wrong.
    files.add("t.png", "");
    try {
        loadMap(files, "m.tmx");
        // Ends the test if the load succeeds, as there is no error to take apart then.
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "m.tmx");
        EXPECT_EQ(e.place(), "layer 'L' (id 1)");
        EXPECT_EQ(e.message(), "CSV tile data has 3 values, expected 4");
        EXPECT_STREQ(e.what(), "m.tmx: layer 'L' (id 1): CSV tile data has 3 values, expected 4");
    }
}

// A reference is taken relative to the folder of the file that contains it, and the result is a
// path from the root. Leaving the root at any point is refused, as are absolute paths, drive
// letters, URL schemes, backslashes and empty references.
TEST(TiledHostile, ReferencesResolveInsideTheRootOnly) {
    struct Row {
        const char* referrer;
        const char* reference;
        const char* resolved;  // nullptr: refused
    };
    // From maps/m.tmx, "../ts/a.tsx" goes up one folder to the root and gives ts/a.tsx, while
    // "../../a.tsx" would go up two from a depth of one. "a/../../m.tmx" enters a, comes back and
    // then climbs past the root. "." and doubled slashes are dropped. "ts/.." stays inside but
    // ends at the root itself, which is not a file.
    const Row rows[] = {
        {"m.tmx", "ts/a.tsx", "ts/a.tsx"},      {"maps/m.tmx", "../ts/a.tsx", "ts/a.tsx"},
        {"m.tmx", "./ts//./a.tsx", "ts/a.tsx"}, {"maps/m.tmx", "../../a.tsx", nullptr},
        {"m.tmx", "a/../../m.tmx", nullptr},    {"m.tmx", "/etc/passwd", nullptr},
        {"m.tmx", "C:/a.tsx", nullptr},         {"m.tmx", "https://x/a.tsx", nullptr},
        {"m.tmx", "ts\\a.tsx", nullptr},        {"m.tmx", "", nullptr},
        {"m.tmx", "ts/..", nullptr},
    };
    for (const Row& r : rows) {
        // Receives the reason for a refusal and is printed with a mismatch. It is new for each
        // row, so an old reason cannot show up under another reference.
        std::string why;
        auto got = resolveReference(r.referrer, r.reference, why);
        // Both sides use the same marker for a refusal, so one comparison covers the two outcomes,
        // and a null resolved pointer is never compared as a string.
        EXPECT_EQ(got.value_or("<refused>"), r.resolved ? r.resolved : "<refused>") << r.reference << " " << why;
    }
    // The sources refuse unsafe paths themselves, whoever asks.
    MemorySource memory;
    memory.add("a", "x");
    std::string why;
    // The source checks the path itself, even though loads go through resolveReference first.
    EXPECT_FALSE(memory.read("../a", 100, why));
    // This would mean the existing file "a" after clean-up, yet it is refused: a source accepts
    // paths in their resolved form and does not tidy them.
    EXPECT_FALSE(memory.exists("./a"));
    EXPECT_TRUE(memory.exists("a"));
}

// Needs real files, since an in-memory source has no links. Both maps use a link in their own
// folder: escape.tsx points outside and must be refused, alias.tsx points to a neighbour and must
// load.
TEST(TiledHostile, SymbolicLinksMayNotLeaveTheMapFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path tmp = fs::temp_directory_path() / ("ledge-links-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; create_symlink below
    // fails if the link already exists.
    fs::remove_all(tmp);
    fs::create_directories(tmp / "map");
    {
        // A valid tileset, so the place of the file is the one reason to refuse it. Each stream
        // here is a temporary that closes at the end of its statement, so the content is on disk
        // before the loads.
        std::ofstream(tmp / "outside.tsx") << kTileset;
        std::ofstream(tmp / "map/t.png") << "png";
        std::ofstream(tmp / "map/inside.tsx") << kTileset;
        std::ofstream(tmp / "map/m.tmx") << tmx("", R"(<tileset firstgid="1" source="escape.tsx"/>)");
        std::ofstream(tmp / "map/ok.tmx") << tmx("", R"(<tileset firstgid="1" source="alias.tsx"/>)");
    }
    // The target comes first and the link second. This target is a full path, out of the map
    // folder.
    fs::create_symlink(tmp / "outside.tsx", tmp / "map/escape.tsx");
    fs::create_symlink("inside.tsx", tmp / "map/alias.tsx");
    std::string error;
    try {
        // There is no failure call after this: if the map loads, error stays empty and the search
        // below fails.
        loadMapFile(tmp / "map/m.tmx");
    } catch (const LoadError& e) {
        error = e.what();
    }
    // The message holds the resolved root, and the temporary folder may itself be reached through
    // a link, so the expected path is made canonical too. EXPECT lets the test go on to the second
    // map and to the clean-up.
    EXPECT_NE(error.find("tileset 'escape.tsx': 'escape.tsx' is a symbolic link that leaves the level's root folder " +
                         fs::canonical(tmp / "map").string()),
              std::string::npos)
        << error;
    // at(0) throws if the map came back without a tileset, where plain indexing would be
    // undefined.
    EXPECT_EQ(loadMapFile(tmp / "map/ok.tmx").tilesets.at(0).tileset->name, "t");  // a link inside is fine
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace ledge::content
