// Our tile and image layer drawing against Tiled's own tmxrasterizer, pixel for pixel: the demo
// levels, and small maps that each use one drawing feature (flip flags, margins and spacing, layer
// and group offsets, opacity, hidden groups, tile offsets and tiles taller than a cell, image
// collections, animations, colour keys, tints, image layers and their repeats).
//
// Conventions the comparison accounts for:
// - tmxrasterizer leaves the background transparent; the game view is opaque over the map's
//   background colour (black without one). Its picture is taken over our background first.
// - tmxrasterizer widens its picture by the layer offsets (the map starts at the top-left
//   margin); only the map's own area is compared.
// - Object layers are not ours to check: they are hidden with --hide-layer.
// - Parallax: a whole-map picture has no camera, so our picture leaves it out, as Tiled does here.
// - Translucent pixels may differ by up to two steps a channel: Qt blends premultiplied colours.
// - Tints multiply the tiles' straight colours, alpha too. Tiled 1.8 tints in premultiplied steps:
//   it lightens translucent pixels toward the tint and, for a tint whose alpha is below 255, darkens
//   opaque tiles instead of fading them. So the tint cases use opaque tints over opaque pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MapLayerPicture.h"
#include "RasterComparison.h"
#include "TiledTools.h"
#include "content/Level.h"
#include "render/Blend.h"
#include "render/Png.h"

namespace ledge::tiledtest {
namespace {

using render::Color;
using render::Image;

// ---- the demo levels --------------------------------------------------------------------------

class DemoLevelTiles : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoLevelTiles, MatchTmxrasterizer) {
    LEDGE_REQUIRE_TOOL("tmxrasterizer");
    Scratch scratch;
    std::string difference;
    compareWithTmxrasterizer(levelsDir() / GetParam(), scratch.path(), 0, difference);
    EXPECT_EQ(difference, "");
}

// tour.tmj is left to tour.tmx: Tiled 1.8.2 reads no repeatx from JSON, so its picture of the
// JSON file lacks the backdrop's repeats (tests/levels holds the two files to the same layers).
INSTANTIATE_TEST_SUITE_P(Maps, DemoLevelTiles, ::testing::ValuesIn(levelMaps({".tmx"})),
                         [](const ::testing::TestParamInfo<std::string>& info) { return mapTestName(info.param); });

// ---- one feature per map ----------------------------------------------------------------------

// The atlas: 8 tiles of 16 × 16 in 4 columns with a margin of 3 and a spacing of 2, the gaps a
// loud colour. Every pixel of a tile differs from its mirror images, so a wrong flip shows.
// Tile 6 holds colour-keyed (magenta) pixels, tile 7 is half transparent.
constexpr int kMargin = 3, kSpacing = 2, kTile = 16;
Image atlasPicture() {
    const int w = 2 * kMargin + 4 * kTile + 3 * kSpacing, h = 2 * kMargin + 2 * kTile + kSpacing;
    Image image(w, h, Color{0, 255, 0, 255});
    for (int tile = 0; tile < 8; ++tile) {
        const int left = kMargin + (tile % 4) * (kTile + kSpacing), top = kMargin + (tile / 4) * (kTile + kSpacing);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                Color c{static_cast<std::uint8_t>(30 + tile * 28), static_cast<std::uint8_t>(x * 15 + 10),
                        static_cast<std::uint8_t>(y * 15 + 10), 255};
                if (tile == 6 && (x + y) % 5 == 0) c = Color{255, 0, 255, 255};
                if (tile == 7 && x < 8) c.a = static_cast<std::uint8_t>(y * 16);
                image.at(left + x, top + y) = c;
            }
    }
    return image;
}

// A picture of w × h whose colours run along both axes.
Image rampPicture(int w, int h, std::uint8_t red) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = Color{red, static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h), 255};
    return image;
}

// Gids of the tilesets every case map has: atlas 1-8 (tile 0 animates 5, 6), tall 9-10 (16 × 32,
// tile offset 2, -3), collection 11-12 (24 × 8 and 8 × 24).
const char* const kTilesets = R"(
 <tileset firstgid="1" name="atlas" tilewidth="16" tileheight="16" spacing="2" margin="3" tilecount="8" columns="4">
  <image source="atlas.png" trans="ff00ff" width="76" height="40"/>
  <tile id="0"><animation><frame tileid="5" duration="100"/><frame tileid="6" duration="100"/></animation></tile>
 </tileset>
 <tileset firstgid="9" name="tall" tilewidth="16" tileheight="32" tilecount="2" columns="2">
  <tileoffset x="2" y="-3"/>
  <image source="tall.png" width="32" height="32"/>
 </tileset>
 <tileset firstgid="11" name="collection" tilewidth="24" tileheight="24" tilecount="2" columns="0">
  <grid orientation="orthogonal" width="1" height="1"/>
  <tile id="0"><image width="24" height="8" source="wide.png"/></tile>
  <tile id="1"><image width="8" height="24" source="high.png"/></tile>
 </tileset>)";

constexpr int kMapWidth = 8, kMapHeight = 5;

// A CSV layer of the case map's size; `cells` lists "col,row,gid" triples (gid may carry flags).
std::string tileLayer(int id, const std::string& name, const std::vector<std::array<std::uint64_t, 3>>& cells,
                      const std::string& attributes = {}) {
    std::vector<std::uint64_t> gids(kMapWidth * kMapHeight, 0);
    for (const auto& [col, row, gid] : cells) gids[row * kMapWidth + col] = gid;
    std::string csv;
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            csv += std::to_string(gids[row * kMapWidth + col]);
            if (row != kMapHeight - 1 || col != kMapWidth - 1) csv += ",";
        }
        csv += "\n";
    }
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" + std::to_string(kMapWidth) +
           "\" height=\"" + std::to_string(kMapHeight) + "\"" + attributes + ">\n  <data encoding=\"csv\">\n" + csv +
           "</data>\n </layer>\n";
}

// A layer filled with one gid, to see what is drawn over it.
std::string filledLayer(int id, const std::string& name, std::uint64_t gid, const std::string& attributes = {}) {
    std::vector<std::array<std::uint64_t, 3>> cells;
    for (std::uint64_t row = 0; row < kMapHeight; ++row)
        for (std::uint64_t col = 0; col < kMapWidth; ++col) cells.push_back({col, row, gid});
    return tileLayer(id, name, cells, attributes);
}

constexpr std::uint64_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u;

struct FeatureCase {
    const char* name;
    std::string layers;
    std::string mapAttributes = {};
    int tolerance = 0;
    // A fault of ours that makes the pictures differ: the case skips, naming it, until it is mended.
    std::string knownFault = {};
};

void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.name; }

std::vector<FeatureCase> featureCases() {
    return {
        {"FlipFlags",
         tileLayer(1, "Flips", {{0, 1, 2}, {1, 1, 2 | H}, {2, 1, 2 | V}, {3, 1, 2 | H | V}, {4, 1, 2 | D},
                                {5, 1, 2 | D | H}, {6, 1, 2 | D | V}, {7, 1, 2 | D | H | V},
                                {0, 3, 12}, {1, 3, 12 | H}, {2, 3, 12 | D}, {4, 3, 12 | D | H | V}}) +
             " <objectgroup id=\"9\" name=\"Things\">\n  <object id=\"1\" gid=\"3\" x=\"0\" y=\"80\" width=\"16\" "
             "height=\"16\"/>\n </objectgroup>\n"},
        {"MarginAndSpacing",
         tileLayer(1, "Atlas", {{0, 0, 2}, {1, 0, 3}, {2, 0, 4}, {3, 0, 5}, {0, 1, 6}, {1, 1, 7}, {2, 1, 8},
                                {4, 2, 7}, {7, 4, 8}})},
        {"AnimatedTileShowsItsFirstFrame", tileLayer(1, "Animated", {{0, 0, 1}, {3, 2, 1}})},
        {"LayerOffsets",
         filledLayer(1, "Base", 5) + tileLayer(2, "Shifted", {{0, 0, 2}, {7, 4, 3}, {3, 2, 4}},
                                               " offsetx=\"5\" offsety=\"-7\"") +
             tileLayer(3, "Back", {{7, 0, 6}, {0, 4, 2}}, " offsetx=\"-4\" offsety=\"9\"")},
        {"LayerOpacity", filledLayer(1, "Base", 2) + filledLayer(2, "Faded", 4, " opacity=\"0.5\""), "", 2},
        {"GroupOffsetAndOpacity",
         filledLayer(1, "Base", 2) + " <group id=\"2\" name=\"Group\" offsetx=\"3\" offsety=\"4\" opacity=\"0.5\">\n" +
             tileLayer(3, "InGroup", {{1, 1, 4}, {2, 2, 5}, {5, 3, 6}}, " offsetx=\"1\" offsety=\"2\" opacity=\"0.8\"") +
             " </group>\n",
         "", 2},
        {"HiddenLayersAndGroups",
         filledLayer(1, "Base", 2) + tileLayer(2, "Hidden", {{1, 1, 4}}, " visible=\"0\"") +
             " <group id=\"3\" name=\"HiddenGroup\" visible=\"0\">\n" + tileLayer(4, "InHiddenGroup", {{3, 3, 5}}) +
             " <group id=\"5\" name=\"VisibleGroupInHiddenGroup\">\n" + tileLayer(6, "Nested", {{5, 2, 6}}) +
             " </group>\n </group>\n"},
        {"TallTilesWithTileOffset",
         filledLayer(1, "Base", 2) + tileLayer(2, "Tall", {{1, 2, 9}, {4, 3, 9 | H}, {6, 2, 10 | D}})},
        {"TallTileReachesIntoTheRowAbove", filledLayer(1, "Base", 2) + tileLayer(2, "Tall", {{1, 1, 9}, {1, 2, 10}})},
        {"ImageCollection", tileLayer(1, "Pictures", {{0, 1, 11}, {3, 4, 12}, {5, 4, 11 | V}, {7, 2, 12 | H}})},
        {"ColourKey", tileLayer(1, "Keyed", {{0, 0, 7}, {2, 2, 7 | H}}) + filledLayer(2, "Over", 0)},
        {"MapBackgroundColour", tileLayer(1, "Sparse", {{1, 1, 2}, {6, 3, 8}}), " backgroundcolor=\"#336699\"", 2},
        {"Parallax", tileLayer(1, "Far", {{1, 1, 2}, {6, 3, 3}}, " parallaxx=\"0.5\" parallaxy=\"0.25\"")},
        {"LayerTint", filledLayer(1, "Tinted", 2, " tintcolor=\"#ff8040\""), "", 2},
        {"GroupTintsAndOpacities",
         filledLayer(1, "Base", 3) + " <group id=\"2\" name=\"Outer\" tintcolor=\"#ff8080\" opacity=\"0.7\">\n" +
             " <group id=\"3\" name=\"Inner\" tintcolor=\"#80ff80\" opacity=\"0.9\">\n" +
             tileLayer(4, "Tinted", {{0, 0, 2}, {1, 0, 4}, {5, 2, 5}, {7, 4, 2}}, " tintcolor=\"#ffffc0\"") +
             tileLayer(5, "Untinted", {{3, 1, 2}, {4, 4, 6}}, " opacity=\"0.6\"") + " </group>\n </group>\n",
         "", 2},
        {"ImageLayers",
         " <imagelayer id=\"1\" name=\"Sky\">\n  <image source=\"wide.png\" width=\"24\" height=\"8\"/>\n </imagelayer>\n" +
             tileLayer(2, "Middle", {{0, 0, 2}, {1, 0, 3}, {3, 2, 4}}) +
             " <imagelayer id=\"3\" name=\"Over\" offsetx=\"37\" offsety=\"21\" opacity=\"0.5\">\n"
             "  <image source=\"tall.png\" width=\"32\" height=\"32\"/>\n </imagelayer>\n"
             " <group id=\"4\" name=\"Group\" offsetx=\"-3\" offsety=\"5\" tintcolor=\"#ff8040\">\n"
             " <imagelayer id=\"5\" name=\"Keyed\" offsetx=\"80\" offsety=\"40\">\n"
             "  <image source=\"atlas.png\" trans=\"ff00ff\" width=\"76\" height=\"40\"/>\n </imagelayer>\n"
             " </group>\n",
         "", 2},
        {"RepeatedImageLayers",
         " <imagelayer id=\"1\" name=\"Across\" offsetx=\"5\" offsety=\"3\" repeatx=\"1\">\n"
         "  <image source=\"wide.png\" width=\"24\" height=\"8\"/>\n </imagelayer>\n"
         " <imagelayer id=\"2\" name=\"Down\" offsetx=\"40\" offsety=\"-6\" repeaty=\"1\">\n"
         "  <image source=\"high.png\" width=\"8\" height=\"24\"/>\n </imagelayer>\n"
         " <imagelayer id=\"3\" name=\"Everywhere\" offsetx=\"-7\" offsety=\"11\" repeatx=\"1\" repeaty=\"1\" "
         "opacity=\"0.3\">\n  <image source=\"tall.png\" width=\"32\" height=\"32\"/>\n </imagelayer>\n",
         "", 2},
    };
}

std::string featureMap(const FeatureCase& c) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" "
           "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
           std::to_string(kMapWidth) + "\" height=\"" + std::to_string(kMapHeight) +
           "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"10\" nextobjectid=\"2\"" +
           c.mapAttributes + ">" + kTilesets + "\n" + c.layers + "</map>\n";
}

class FeatureTiles : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureTiles, MatchTmxrasterizer) {
    LEDGE_REQUIRE_TOOL("tmxrasterizer");
    Scratch scratch;
    render::writePng(atlasPicture(), scratch / "atlas.png");
    render::writePng(rampPicture(32, 32, 200), scratch / "tall.png");
    render::writePng(rampPicture(24, 8, 90), scratch / "wide.png");
    render::writePng(rampPicture(8, 24, 160), scratch / "high.png");
    const FeatureCase& c = GetParam();
    const std::filesystem::path map = scratch.write(std::string(c.name) + ".tmx", featureMap(c));
    std::string difference;
    compareWithTmxrasterizer(map, scratch.path(), c.tolerance, difference);
    if (::testing::Test::HasFatalFailure()) return;
    if (c.knownFault.empty()) {
        EXPECT_EQ(difference, "");
    } else if (difference.empty()) {
        ADD_FAILURE() << "now matches tmxrasterizer: the fault is mended, drop its note (" << c.knownFault << ")";
    } else {
        GTEST_SKIP() << "known fault: " << c.knownFault << "\n  " << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, FeatureTiles, ::testing::ValuesIn(featureCases()),
                         [](const ::testing::TestParamInfo<FeatureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ledge::tiledtest
