/*
 * Draws a map twice, once with the scene renderer and once with the tmxrasterizer tool, and
 * reports where the two pictures differ. The level is loaded once, and its layers supply the
 * tool's arguments, the margins to cut off and the background colour. The tool's picture is then
 * trimmed to the map's area and laid over that background, which brings it into the form of our
 * own before the pixels are compared. Failed preconditions end the comparison through fatal
 * assertions, so a caller has to tell an empty result from a run that never got to comparing.
 */
#include "RasterComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MapLayerPicture.h"
#include "TiledTools.h"
#include "render/Blend.h"
#include "render/Png.h"

namespace ledge::tiledtest {
namespace {

using render::Color;
using render::Image;

// ---- comparing pictures -----------------------------------------------------------------------

// The game view's background for `level`: the map's colour over black, or black.
Color backgroundOf(const content::Level& level) {
    // A level without a map and a map without a colour both end in plain black.
    if (level.map && level.map->backgroundColor) {
        const content::Color c = *level.map->backgroundColor;
        return render::blendOver(render::kBlack, Color{c.r, c.g, c.b, c.a});
    }
    return render::kBlack;
}

// How far tmxrasterizer's picture reaches past the map on each side (the offset margins of the
// layers that draw, groups left out).
struct Margins {
    // Starting from 0 and only ever raised, the margins are never negative: a layer shifted right
    // widens the right side and doesn't shrink the left.
    int left = 0, top = 0, right = 0, bottom = 0;
};
Margins offsetMargins(const content::Map& map) {
    Margins m;
    for (const content::Layer* layer : content::allLayers(map)) {
        if (layer->kind == content::LayerKind::Group) continue; // only the layers it holds count
        // Each side takes the largest shift toward it, rounded up to whole pixels. Layers offset
        // by (5, -7) and (-4, 9) give left 4, top 7, right 5 and bottom 9.
        m.left = std::max(m.left, static_cast<int>(std::ceil(-layer->totalOffsetX)));
        m.top = std::max(m.top, static_cast<int>(std::ceil(-layer->totalOffsetY)));
        m.right = std::max(m.right, static_cast<int>(std::ceil(layer->totalOffsetX)));
        m.bottom = std::max(m.bottom, static_cast<int>(std::ceil(layer->totalOffsetY)));
    }
    return m;
}

std::string colorText(Color c) {
    std::ostringstream s;
    // The casts make the stream print numbers; 8-bit channels would come out as characters.
    s << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
    return s.str();
}

int channelDifference(Color a, Color b) {
    // The 8-bit channels are widened to int before the subtraction, so a negative result doesn't
    // wrap. Alpha counts like the colours: (10,20,30,255) against (12,20,29,255) gives 2.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// Where the pictures differ by more than `tolerance` on a channel: "" when nowhere.
std::string pictureDifference(const Image& expected, const Image& actual, int tolerance) {
    // Sizes come first, because the loops below read both pictures with the bounds of one.
    if (expected.width() != actual.width() || expected.height() != actual.height())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    long count = 0;
    // The box starts inside out, so the first differing pixel sets all four sides. Both corners
    // are inclusive: a single pixel at (3, 4) gives (3, 4)-(3, 4).
    int x0 = expected.width(), y0 = expected.height(), x1 = -1, y1 = -1;
    std::string first;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const Color e = expected.at(x, y), a = actual.at(x, y);
            // A difference equal to the tolerance still passes.
            if (channelDifference(e, a) <= tolerance) continue;
            if (count++ == 0)
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): ours " + colorText(a) +
                        ", tmxrasterizer " + colorText(e);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ within (" + std::to_string(x0) + ", " + std::to_string(y0) +
           ")-(" + std::to_string(x1) + ", " + std::to_string(y1) + "); " + first;
}

} // namespace

void compareWithTmxrasterizer(const std::filesystem::path& map, const std::filesystem::path& work, int tolerance,
                       std::string& difference) {
    const content::Level level = content::loadLevelFile(map);
    ASSERT_TRUE(level.map);

    std::vector<std::string> arguments = {"--scale", "1"};
    // Sets, so that several object layers of one name are hidden with a single argument.
    std::set<std::string> tileLayerNames, hidden;
    // All names are gathered before the clash check below, since a tile layer may come after the
    // object layer whose name it shares.
    for (const content::Layer* layer : content::allLayers(*level.map)) {
        if (layer->kind == content::LayerKind::Tiles) tileLayerNames.insert(layer->name);
        if (layer->kind == content::LayerKind::Objects) hidden.insert(layer->name);
    }
    for (const std::string& name : hidden) {
        // tmxrasterizer hides layers by name: a tile layer of the same name would vanish too.
        ASSERT_EQ(tileLayerNames.count(name), 0u) << "a tile layer shares the name '" << name << "'";
        arguments.insert(arguments.end(), {"--hide-layer", name});
    }
    const std::filesystem::path png = work / (map.stem().string() + ".tmxrasterizer.png");
    arguments.insert(arguments.end(), {map.string(), png.string()});
    const ToolRun run = runTool("tmxrasterizer", arguments);
    // A good exit status alone isn't enough, as the picture is read back below.
    ASSERT_TRUE(run.ok() && std::filesystem::exists(png)) << "exit " << run.status << ": " << run.output;

    const Image ours = drawMapLayerPicture(level);
    const Image raster = render::loadPng(png);
    const Margins m = offsetMargins(*level.map);
    // These two checks keep the margin-shifted reads below inside the tool's picture. A 128 x 80
    // map with margins 4, 7, 5 and 9 needs 137 x 96, and its own top-left pixel is then at (4, 7).
    ASSERT_EQ(raster.width(), ours.width() + m.left + m.right);
    ASSERT_EQ(raster.height(), ours.height() + m.top + m.bottom);
    const Color background = backgroundOf(level);
    // Has the size of our picture, so the margins are left behind in the copy.
    Image theirs(ours.width(), ours.height());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            theirs.at(x, y) = render::blendOver(background, raster.at(x + m.left, y + m.top));

    // Both pictures, for a look: LEDGE_TILED_PICTURES=<folder>.
    if (const char* keep = std::getenv("LEDGE_TILED_PICTURES"); keep && *keep) {
        // Saved before the comparison, so the pictures are there for maps that match as well.
        std::filesystem::create_directories(keep);
        render::writePng(ours, std::filesystem::path(keep) / (map.stem().string() + ".ours.png"));
        render::writePng(theirs, std::filesystem::path(keep) / (map.stem().string() + ".tmxrasterizer.png"));
    }
    // The only place that writes the result: after an earlier fatal failure the caller's string is
    // unchanged. The tool's picture goes first because the messages call the first one expected.
    difference = pictureDifference(theirs, ours, tolerance);
}


} // namespace ledge::tiledtest
