// The whole-level picture (`ledge draw`): the same drawing as the game view, over the whole map.
#include "RunnerFixtures.h"

#include "render/Png.h"
#include "render/RenderError.h"
#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>
#include "support/TestFiles.h"

namespace ledge::runner_test {
namespace {

// 30 x 16 tiles: larger than the view on both axes.
std::vector<std::string> bigRoom() {
    std::vector<std::string> rows(16, "#............................#");
    rows[5] = "#.......====.......###.......#";
    rows[9] = "#...###..........P...........#";
    rows[15] = "##############################";
    rows[0] = rows[15];
    return rows;
}

TEST(WholeLevelDrawing, TheGameViewIsACutOfTheWholePicture) {
    TestLevel t = makeTestLevel(bigRoom(), {.tileset = true});
    t.player->hold({}, 3);
    render::SceneRenderer renderer(t.level);
    for (const bool debug : {false, true}) {
        render::Framebuffer view, whole;
        renderer.render(view, {.debug = debug});
        renderer.renderWholeLevel(whole, {.debug = debug});
        ASSERT_EQ(whole.width(), 30 * 16);
        ASSERT_EQ(whole.height(), 16 * 16);
        // The view is centred on the player (no camera): its bottom-left world pixel.
        const Vec2 c = renderer.viewCentre();
        const int left = static_cast<int>(std::floor(c.x)) - render::kViewWidth / 2;
        const int top = static_cast<int>(std::floor(c.y)) - render::kViewHeight / 2 + render::kViewHeight;
        int differing = 0;
        for (int y = 0; y < render::kViewHeight; ++y)
            for (int x = 0; x < render::kViewWidth; ++x) {
                // The debug text sits in the view's corner, not the picture's.
                if (debug && y < 16) continue;
                if (!(view.pixel(x, y) == whole.pixel(left + x, (whole.height() - top) + y))) ++differing;
            }
        EXPECT_EQ(differing, 0) << (debug ? "with" : "without") << " the debug layer";
    }
}

TEST(WholeLevelDrawing, ALevelTooLargeForOnePictureIsRefused) {
    std::vector<std::string> rows(2, std::string(1100, '.'));
    rows[1] = std::string(1100, '#');
    TestLevel t = makeTestLevel(rows, {.player = false});
    render::SceneRenderer renderer(t.level);
    render::Framebuffer whole;
    try {
        renderer.renderWholeLevel(whole);
        FAIL() << "a 17600-pixel-wide level was drawn";
    } catch (const render::RenderError& e) {
        EXPECT_NE(std::string(e.what()).find("17600 x 32"), std::string::npos) << e.what();
    }
}

// The debug layer names the Tiled tile of the player's position beside the frame number: the top
// strip changes with the tile, and only with it.
TEST(WholeLevelDrawing, TheDebugLayerShowsThePlayersTile) {
    TestLevel t = makeTestLevel(bigRoom(), {.tileset = true});
    addCamera(t.scene(), {240.0f, 128.0f});
    t.player->hold({}, 2);
    render::SceneRenderer renderer(t.level);
    const auto strip = [&](Vec2 feet) {
        t.player->placeFeet(feet);
        render::Framebuffer view;
        renderer.render(view, {.debug = true});
        std::vector<render::Color> top;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < render::kViewWidth; ++x) top.push_back(view.pixel(x, y));
        return top;
    };
    const auto a = strip({5.0f * 16 + 2, 16.0f});
    EXPECT_EQ(a, strip({5.0f * 16 + 12, 16.0f}));  // the same tile
    EXPECT_NE(a, strip({12.0f * 16 + 8, 16.0f}));  // another column
    EXPECT_NE(a, strip({5.0f * 16 + 2, 64.0f}));   // another row
}

// `ledge draw` through the built binary (skipped before it is built).
TEST(WholeLevelDrawing, DrawCommandWritesTheWholeMapAndNeverItsInputs) {
    if (!std::filesystem::exists(LEDGE_CLI_PATH)) LEDGE_SKIP_OUTSIDE_CI("not built: " << LEDGE_CLI_PATH);
    ScratchDir dir;
    const auto run = [&](const std::string& args) {
        const std::string command = std::string("'") + LEDGE_CLI_PATH + "' " + args + " >'" +
                                    (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::string map = std::string(LEDGE_SOURCE_DIR) + "/levels/tour.tmx";
    const std::filesystem::path png = dir / "tour.png";
    ASSERT_EQ(run("draw '" + map + "' '" + png.string() + "' --debug"), 0) << readFile(dir / "err.txt");
    const render::Image picture = render::loadPng(png);
    EXPECT_EQ(picture.width(), 200 * 16);
    EXPECT_EQ(picture.height(), 24 * 16);
    EXPECT_NE(readFile(dir / "out.txt").find("3200 x 384"), std::string::npos);

    // The map itself is an input: refused, and left as it was.
    const std::filesystem::path copy = dir / "copy.tmx";
    std::filesystem::copy_file(map, copy);
    const std::string before = readFile(copy);
    EXPECT_EQ(run("draw '" + copy.string() + "' '" + copy.string() + "'"), 1);
    EXPECT_EQ(readFile(copy), before);
    EXPECT_EQ(run("draw"), 2);
}

} // namespace
} // namespace ledge::runner_test
