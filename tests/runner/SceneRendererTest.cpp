/*
 * Draws small scenes into a framebuffer and compares chosen pixels with values worked out from the
 * source pictures. Most tests go through Stage, which fixes the camera so that world and screen
 * coordinates differ just by a vertical flip, adds sprites and renders on request. Tests that need
 * a player or no camera build a level directly. Expected colours often come from the renderer's
 * own tint, flash and blend helpers, so those tests check where and with what values the helpers
 * are applied, not their arithmetic.
 */
#include "RunnerFixtures.h"

#include "content/TiledFiles.h"
#include "platform/Overlay.h"
#include "platform/Sprite.h"
#include "render/Blend.h"
#include "render/SceneRenderer.h"
#include "render/SpriteSheet.h"

#include <gtest/gtest.h>

namespace ledge::runner_test {
namespace {

using render::Color;

// A 4 x 2 picture whose every pixel differs, so any mirroring or turning shows.
render::Image picture() {
    // Red encodes the column and green the row: pixel (3, 1) is (190, 110, 77). The largest value
    // is 190, so the casts to 8 bits lose nothing.
    render::Image image(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.at(x, y) = Color{static_cast<std::uint8_t>(10 + 60 * x), static_cast<std::uint8_t>(10 + 100 * y), 77, 255};
    return image;
}

// Three rows of twenty empty cells: 320 pixels wide, as wide as the view, with nothing solid to
// draw.
const std::vector<std::string> kEmpty = {
    "....................",
    "....................",
    "....................",
};

// A level with the camera at (160, 90), so world pixel (x, y) is screen pixel (x, 179 - y), and the
// test picture as the file "pic.png".
struct Stage {
    TestLevel t;
    // Reused by successive draws, so at() reads the result of the latest one.
    render::Framebuffer frame;

    // There is no player by default, so the pixels under test come from what the test itself adds.
    explicit Stage(const std::vector<std::string>& rows = kEmpty, TestLevelOptions options = {.player = false})
        : t(makeTestLevel(rows, options)) {
        auto files = std::make_shared<content::MemorySource>();
        files->add("pic.png", pngBytes(picture()));
        if (options.tileset) files->add("tiles.png", pngBytes(tilesetPicture()));
        // This replaces the source that makeTestLevel installed, which is why tiles.png has to be
        // added again above when a tileset is wanted.
        t.level.files = files;
        // The view is 320 x 180, so this centre puts world (0, 0) in the bottom-left corner of the
        // screen.
        addCamera(t.scene(), {160.0f, 90.0f});
    }
    Scene& scene() { return t.scene(); }

    // Places a 4 x 2 sprite by its bottom-left corner: at (50, 50) it covers x 50 to 53 and y 50
    // to 51. With a parent, the position is local to that parent. Tests change the returned
    // component afterwards, and the change shows at the next draw.
    SpriteRenderer& sprite(Vec2 position, std::string image = "pic.png", GameObject* parent = nullptr) {
        GameObject& o = scene().createObject("sprite", parent);
        if (parent) o.setLocalPosition(Vec3(position));
        else o.setPosition(position);
        SpriteRenderer& s = o.addComponent<SpriteRenderer>();
        s.image = std::move(image);
        s.size = {4.0f, 2.0f};
        s.pivot = {0.0f, 0.0f};
        scene().runCreation();
        return s;
    }
    const render::Framebuffer& draw(const render::SceneRenderOptions& options = {}) {
        // A fresh renderer for each call, so a second draw in a test depends on the level as it is
        // then and on nothing kept from the first.
        render::SceneRenderer renderer(t.level);
        renderer.render(frame, options);
        return frame;
    }
    // World y grows upwards and screen rows grow downwards: world y 51 is screen row 128.
    Color at(int worldX, int worldY) const { return frame.pixel(worldX, 179 - worldY); }
};

TEST(SceneRendererTest, SpritesAreMirroredByNegativeScaleAndByTheirFlipFlags) {
    Stage s;
    const render::Image pic = picture();
    s.sprite({50.0f, 50.0f});
    // A negative scale mirrors about the pivot at x 80, so the picture moves to the left of it as
    // well as turning round.
    s.sprite({80.0f, 50.0f}).gameObject().setLocalScale({-1.0f, 1.0f, 1.0f});
    // The flag mirrors inside the sprite's own rectangle, so the sprite still covers x 100 to 103.
    s.sprite({100.0f, 50.0f}).flipX = true;
    // Both together cancel out in the picture but not in the place: it reads unmirrored, yet lies
    // left of x 120, at 116 to 119.
    SpriteRenderer& both = s.sprite({120.0f, 50.0f});
    both.flipX = true;
    both.gameObject().setLocalScale({-1.0f, 1.0f, 1.0f});
    s.sprite({140.0f, 50.0f}).gameObject().setLocalScale({1.0f, -1.0f, 1.0f});
    s.draw();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            // Picture row 0 is the top row, at world y 51.
            EXPECT_EQ(s.at(50 + i, 51 - j), pic.at(i, j)) << i << "," << j;
            // Mirrored about the object's position: it now covers x 76..79.
            EXPECT_EQ(s.at(76 + i, 51 - j), pic.at(3 - i, j)) << i << "," << j;
            EXPECT_EQ(s.at(100 + i, 51 - j), pic.at(3 - i, j)) << i << "," << j;
            EXPECT_EQ(s.at(116 + i, 51 - j), pic.at(i, j)) << i << "," << j;
            // Mirrored vertically: y 48..49, upside down.
            EXPECT_EQ(s.at(140 + i, 49 - j), pic.at(i, 1 - j)) << i << "," << j;
        }
}

TEST(SceneRendererTest, ColourTintsAndFlashTurnsWhite) {
    Stage s;
    const render::Image pic = picture();
    // Keeps red, halves green and removes blue, so a mix-up of channels would change the result.
    s.sprite({50.0f, 50.0f}).color = {1.0f, 0.5f, 0.0f, 1.0f};
    s.sprite({60.0f, 50.0f}).flashAmount = 1.0f;
    SpriteRenderer& half = s.sprite({70.0f, 50.0f});
    half.flashAmount = 0.5f;
    s.draw();
    const render::Tint tint{1.0f, 0.5f, 0.0f, 1.0f};
    // The top picture row is enough here, because tint and flash act on single pixels and do not
    // depend on position.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.at(50 + i, 51), render::applyTint(pic.at(i, 0), tint));
        EXPECT_EQ(s.at(60 + i, 51), render::kWhite);
        EXPECT_EQ(s.at(70 + i, 51), render::applyFlash(pic.at(i, 0), 0.5f));
    }
}

TEST(SceneRendererTest, DrawOrderIsSortingOrderThenDepthThenSceneOrder) {
    Stage s;
    // Stacks solid blocks: an empty image name draws a plain rectangle in the sprite's colour.
    // Only z is replaced in the position, so two blocks given the same point overlap fully and the
    // visible colour tells which was drawn last.
    const auto block = [&](Vec2 at, ledge::Color c, int order, float depth) {
        SpriteRenderer& b = s.sprite(at, "");
        b.color = c;
        b.sortingOrder = order;
        Vec3 p = b.gameObject().position();
        p.z = depth;
        b.gameObject().setPosition(p);
    };
    // Qualified because plain Color means the 8-bit render colour in this test, while sprites take
    // the float one.
    const ledge::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    block({10, 10}, red, 1, 0.0f); // higher order wins though it comes first
    block({10, 10}, green, 0, 0.0f);
    block({30, 10}, red, 0, 0.0f); // nearer (smaller depth) wins though it comes first
    block({30, 10}, green, 0, 5.0f);
    block({50, 10}, red, 0, 0.0f); // all equal: the later object is drawn over the earlier
    block({50, 10}, green, 0, 0.0f);
    s.draw();
    EXPECT_EQ(s.at(10, 10), (Color{255, 0, 0, 255}));
    EXPECT_EQ(s.at(30, 10), (Color{255, 0, 0, 255}));
    EXPECT_EQ(s.at(50, 10), (Color{0, 255, 0, 255}));
}

TEST(SceneRendererTest, SquashScalesByNearestNeighbourAndQuarterTurnsSwapTheAxes) {
    Stage s;
    const render::Image pic = picture();
    GameObject& holder = s.scene().createObject("holder");
    holder.setPosition(Vec2{50.0f, 50.0f});
    // The stretch sits on the parent, so the test also covers scale inherited by a child: 4 pixels
    // become 8.
    holder.setLocalScale({2.0f, 1.0f, 1.0f});
    s.sprite({0.0f, 0.0f}, "pic.png", &holder);
    s.sprite({100.0f, 100.0f}).gameObject().setRotation(90.0f); // counter-clockwise
    s.draw();
    // Two screen columns share one picture column: i of 0 and 1 read column 0, and 6 and 7 read
    // column 3.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.at(50 + i, 51), pic.at(i / 2, 0)) << i;
    // World x 58 is the first column after 50 to 57; (60, 60) is plain background to compare with.
    EXPECT_EQ(s.at(58, 51), s.at(60, 60)); // nothing past the stretched width
    // Turned: local x runs up the screen and local y to the left, covering x 98..99, y 100..103.
    EXPECT_EQ(s.at(98, 103), pic.at(3, 0));
    // A quarter turn takes local (x, y) to (-y, x). The pixel centred on local (0.5, 0.5), in the
    // bottom picture row, lands at (-0.5, 0.5) from the pivot at (100, 100), which is world pixel
    // (99, 100).
    EXPECT_EQ(s.at(99, 100), pic.at(0, 1));
    EXPECT_EQ(s.at(98, 100), pic.at(0, 0));
    EXPECT_EQ(s.at(99, 103), pic.at(3, 1));
}

TEST(SceneRendererTest, TileLayersDrawTheirTilesWithFlipsOpacityAndParallax) {
    const std::vector<std::string> rows = {
        "......",
        "......",
        "#.#.#.",
    };
    // The last text row is cell row 0, so solid tiles stand at cells 0, 2 and 4 along the bottom
    // of the world.
    Stage s(rows, {.tileset = true, .player = false});
    content::TileLayerView& layer = s.t.level.tileLayers[0];
    // Changes the drawn layer alone, leaving collision as the rows made it. Cell 2 gets the other
    // tile and cell 4 keeps tile 0, so a wrong tile and a wrong flip can be told apart.
    layer.cells[2] = content::TileRef{1, 0, content::FlipHorizontal};
    layer.cells[4] = content::TileRef{0, 0, content::FlipVertical};
    s.draw();
    // Cell (0, 0): tile 0 as drawn, its marker in the top-left corner.
    EXPECT_EQ(s.at(0, 15), kTileMarker);
    EXPECT_EQ(s.at(1, 15), kTile0);
    // The opposite corner of the tile: it shows that the marker is one pixel and that the tile
    // fills its cell down to y 0.
    EXPECT_EQ(s.at(15, 0), kTile0);
    EXPECT_EQ(s.at(16, 15), render::kBlack); // empty cell: the background
    // Cell (2, 0): tile 1 mirrored, marker top-right. Cell (4, 0): tile 0 upside down, marker bottom-left.
    EXPECT_EQ(s.at(32 + 15, 15), kTileMarker);
    EXPECT_EQ(s.at(32, 15), kTile1);
    EXPECT_EQ(s.at(64, 0), kTileMarker);
    EXPECT_EQ(s.at(64, 15), kTile0);

    layer.opacity = 0.5f;
    layer.parallax = {0.5f, 1.0f};
    s.draw();
    // Half the camera's movement: the view centre at x 160 shows the layer as if centred at 80.
    EXPECT_EQ(s.at(80 + 1, 15), render::blendOver(render::kBlack, Color{kTile0.r, kTile0.g, kTile0.b, 128}));
    // Layer x here would be -79, outside the map, so the tile that was drawn at this spot before
    // has moved away.
    EXPECT_EQ(s.at(1, 15), render::kBlack);
}

TEST(SceneRendererTest, OverlaysFadeTheViewAndGroupsFadeTheirImages) {
    Stage s;
    // An empty image name and no colour set gives a white block, here stretched over the whole
    // view so that fading is visible everywhere.
    SpriteRenderer& backdrop = s.sprite({0.0f, 0.0f}, "");
    backdrop.size = {320.0f, 180.0f};
    GameObject& ui = s.scene().createObject("ui");
    // The alpha is set on the parent, and the heart has none of its own, so a half-faded heart
    // proves that the group value reaches its children.
    ui.addComponent<OverlayGroup>().alpha = 0.5f;
    GameObject& heart = s.scene().createObject("heart", &ui);
    OverlayImage& image = heart.addComponent<OverlayImage>();
    image.picture = "heart";
    image.x = 4;
    image.y = 4;
    image.width = 8;
    image.height = 8;
    GameObject& fader = s.scene().createObject("fader");
    OverlayImage& fade = fader.addComponent<OverlayImage>();
    fade.fullScreen = true;
    // Fully transparent for the first draw, so the heart can be compared without the fader
    // changing it.
    fade.color = {0.0f, 0.0f, 0.0f, 0.0f};
    s.scene().runCreation();

    s.draw();
    const render::SpriteSheet* sheet = render::findBuiltinSpriteSheet("heart");
    ASSERT_NE(sheet, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The group's half opacity fades the heart over the white backdrop.
            EXPECT_EQ(s.frame.pixel(4 + x, 4 + y), render::blendOver(render::kWhite, render::applyTint(sheet->atlas().at(x, y), {1, 1, 1, 0.5f})))
                << x << "," << y;
        }

    fade.color = {0.0f, 0.0f, 0.0f, 0.5f};
    s.draw();
    // A point outside the heart: the full-screen image has no size set, yet it darkens the
    // backdrop there.
    EXPECT_EQ(s.frame.pixel(200, 100), render::blendOver(render::kWhite, Color{0, 0, 0, 128}));
}

TEST(SceneRendererTest, TheViewFollowsTheCameraOrElseThePlayer) {
    const std::vector<std::string> rows = {
        "########",
        "#......#",
        "#..P...#",
        "########",
    };
    TestLevel t = makeTestLevel(rows);
    {
        render::SceneRenderer renderer(t.level);
        // With no camera in the scene, the view centre is the player's position exactly.
        EXPECT_EQ(renderer.viewCentre(), t.player->object.position().xy());
    }
    addCamera(t.scene(), {300.0f, -20.0f});
    // A second renderer is built after the camera exists, so the test does not depend on an
    // earlier one noticing it. The camera lies outside the room, which shows that its position is
    // used without being clamped to the world.
    render::SceneRenderer renderer(t.level);
    EXPECT_EQ(renderer.viewCentre(), (Vec2{300.0f, -20.0f}));
}

TEST(SceneRendererTest, SlicedSheetsRepeatTheirMiddle) {
    Stage s;
    SpriteRenderer& platform = s.sprite({10.0f, 20.0f}, "platform");
    platform.size = {80.0f, 8.0f};
    s.draw();
    const render::SpriteSheet* sheet = render::findBuiltinSpriteSheet("platform");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->sliced());
    // The width of the part that repeats. In a 24-pixel frame with borders of 4 it would be 24 - 4
    // - 4 = 16.
    const int middle = sheet->frameWidth() - sheet->slices().left - sheet->slices().right;
    const int y = 20 + 8 - 1 - 3; // picture row 3 (row 0 is the top, at world y 27)
    for (int x = 0; x < 80; ++x) {
        // Border columns come from the frame's borders, the rest from its repeated middle.
        int source = x;
        // The right border is counted back from the end: with a 24-pixel frame, x 79 reads column
        // 24 - 1 = 23. With borders of 4, x 20 falls in the middle and reads 4 + 16 % 16 = 4, the
        // start of the second repeat.
        if (x >= 80 - sheet->slices().right) source = sheet->frameWidth() - (80 - x);
        else if (x >= sheet->slices().left) source = sheet->slices().left + (x - sheet->slices().left) % middle;
        // Blended over the background because sheet pixels may be transparent.
        const Color expected = render::blendOver(render::kBlack, sheet->atlas().at(source, 3));
        EXPECT_EQ(s.at(10 + x, y), expected) << x;
    }
}

TEST(SceneRendererTest, MissingPicturesShowAsOutlinesAndPlainSpritesAsBlocks) {
    Stage s;
    SpriteRenderer& missing = s.sprite({10.0f, 10.0f}, "no such picture");
    missing.size = {6.0f, 6.0f};
    SpriteRenderer& plain = s.sprite({30.0f, 10.0f}, "");
    plain.color = {0.0f, 0.0f, 1.0f, 1.0f};
    s.draw();
    EXPECT_EQ(s.at(10, 10), (Color{255, 0, 255, 255}));
    EXPECT_EQ(s.at(12, 12), render::kBlack);
    EXPECT_EQ(s.at(31, 11), (Color{0, 0, 255, 255}));
}

TEST(SceneRendererTest, TheDebugLayerOutlinesCollidersAndNamesThePlayersState) {
    const std::vector<std::string> rows = {
        "########",
        "#......#",
        "#..P...#",
        "########",
    };
    TestLevel t = makeTestLevel(rows);
    render::SceneRenderer renderer(t.level);
    // The same scene is rendered twice without a step between, so a difference can come from the
    // debug option alone.
    render::Framebuffer plain, debug;
    renderer.render(plain);
    renderer.render(debug, {.debug = true});
    EXPECT_NE(plain, debug);
    // The player's box outline (layer 0: green) has its bottom edge on the player's feet.
    const Vec2 centre = renderer.viewCentre();
    const Vec2 feet = t.player->feet();
    // Converts world to screen by taking off the view's left edge, 160 pixels left of the centre.
    // The row below is measured down from the top edge, 90 above the centre: for a centre at y 90
    // and feet at 16 it gives 164, and the pixel just above the feet line is row 163.
    const int x = static_cast<int>(feet.x) - (static_cast<int>(centre.x) - 160);
    const int y = (static_cast<int>(centre.y) - 90 + 180) - static_cast<int>(feet.y);
    EXPECT_EQ(debug.pixel(x, y - 1), (Color{80, 255, 80, 255}));
}

TEST(SceneRendererTest, DrawingAFrameDoesNotAllocateOnceWarm) {
    const std::vector<std::string> rows = {
        "####################",
        "#..................#",
        "#..P...............#",
        "####################",
    };
    TestLevel t = makeTestLevel(rows, {.tileset = true});
    addCamera(t.scene(), {100.0f, 40.0f});
    GameObject& fader = t.scene().createObject("fader");
    fader.addComponent<OverlayImage>().fullScreen = true;
    t.scene().runCreation();
    render::SceneRenderer renderer(t.level);
    render::Framebuffer frame;
    // Warm-up frames let the renderer's buffers grow to the size they need. Debug is on, so the
    // buffers for that extra drawing are filled too.
    for (int i = 0; i < 3; ++i) {
        t.scene().step();
        renderer.render(frame, {.debug = true});
    }
    for (int i = 0; i < 20; ++i) {
        t.scene().step();
        // Read after the step, so allocations made by the scene's own update are not charged to
        // the renderer.
        const std::uint64_t before = allocationCount();
        // Alternates the debug layer, so turning it off and on again must not allocate either.
        renderer.render(frame, {.debug = i % 2 == 0});
        EXPECT_EQ(allocationCount(), before) << "frame " << i;
    }
}

} // namespace
} // namespace ledge::runner_test
