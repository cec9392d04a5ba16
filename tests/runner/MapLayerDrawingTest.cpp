// Tile and image layers marked `foreground` (on the layer or on an enclosing group) are drawn over
// the sprites and under the overlays; every other layer stays under the sprites. Image layers lie
// among the tile layers in the map's order, and a group's parallax multiplies its layers'.
#include "RunnerFixtures.h"

#include "content/Level.h"
#include "content/TiledFiles.h"
#include "platform/Overlay.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "presentation/PixelCameraController.h"
#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ledge::runner_test {
namespace {

using render::Color;

// A 4 × 2 map of the 2-tile tileset; `layers` holds the layers in file order.
std::string mapText(const std::string& layers, const std::string& attributes = {}) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="2"
     tilewidth="16" tileheight="16" infinite="0" nextlayerid="9" nextobjectid="1" )" + attributes + R"(>
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="tiles.png" width="32" height="16"/>
 </tileset>
)" + layers + "</map>\n";
}

// A layer of the map's size whose bottom row is `bottomRow` (four gids, comma-separated).
std::string layer(int id, const std::string& name, const std::string& bottomRow, const std::string& properties = {}) {
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"4\" height=\"2\">\n" +
           (properties.empty() ? "" : "  <properties>" + properties + "</properties>\n") +
           "  <data encoding=\"csv\">\n0,0,0,0,\n" + bottomRow + "\n</data>\n </layer>\n";
}

// An image layer of the tileset's picture (32 × 16).
std::string imageLayer(int id, const std::string& name, const std::string& attributes = {},
                       const std::string& properties = {}) {
    return " <imagelayer id=\"" + std::to_string(id) + "\" name=\"" + name + "\"" + attributes + ">\n" +
           (properties.empty() ? "" : "  <properties>" + properties + "</properties>\n") +
           "  <image source=\"tiles.png\" width=\"32\" height=\"16\"/>\n </imagelayer>\n";
}

std::string foreground(const std::string& value, const std::string& type = "bool") {
    return "<property name=\"foreground\" type=\"" + type + "\" value=\"" + value + "\"/>";
}

content::Level load(const std::string& layers, const std::string& mapAttributes = {}) {
    auto files = std::make_shared<content::MemorySource>();
    files->add("map.tmx", mapText(layers, mapAttributes));
    files->add("tiles.png", pngBytes(tilesetPicture()));
    return content::loadLevel(files, "map.tmx");
}

TEST(MapLayerDrawingTest, ForegroundLayersAreDrawnOverSpritesAndUnderOverlays) {
    // Bottom row: Back has tile 0 in every cell; Ahead (its own flag) tile 1 in cell 1; Leaves (in
    // a foreground group) tile 1 in cell 2; Behind (after the group, not foreground) in cell 3.
    content::Level level =
        load(layer(1, "Back", "1,1,1,1") + layer(2, "Ahead", "0,2,0,0", foreground("true")) +
             " <group id=\"3\" name=\"Front\">\n  <properties>" + foreground("true") + "</properties>\n" +
             layer(4, "Leaves", "0,0,2,0") + " </group>\n" + layer(5, "Behind", "0,0,0,2"));
    ASSERT_EQ(level.tileLayers.size(), 4u);
    EXPECT_FALSE(level.tileLayers[0].foreground);
    EXPECT_TRUE(level.tileLayers[1].foreground);
    EXPECT_TRUE(level.tileLayers[2].foreground);
    EXPECT_FALSE(level.tileLayers[3].foreground);

    // The view at (160, 90): world pixel (x, y) is screen pixel (x, 179 - y).
    Scene& scene = *level.scene;
    PixelCameraController* camera = PixelCameraController::instance(scene);
    ASSERT_NE(camera, nullptr);
    camera->gameObject().setPosition(Vec2{160.0f, 90.0f});
    // A block across the bottom row, on top of every other sprite.
    const ledge::Color spriteColour{0.0f, 1.0f, 0.0f, 1.0f};
    GameObject& block = scene.createObject("block");
    block.setPosition(Vec2{0.0f, 4.0f});
    SpriteRenderer& sprite = block.addComponent<SpriteRenderer>();
    sprite.size = {64.0f, 4.0f};
    sprite.pivot = {0.0f, 0.0f};
    sprite.color = spriteColour;
    sprite.sortingOrder = 1000;
    // An overlay over the middle of cell 1.
    OverlayImage& overlay = scene.createObject("overlay").addComponent<OverlayImage>();
    overlay.color = ledge::Color{0.0f, 0.0f, 1.0f, 1.0f};
    overlay.x = 20;
    overlay.y = 179 - 6;
    overlay.width = 2;
    overlay.height = 1;
    scene.runCreation();

    render::SceneRenderer renderer(level);
    render::Framebuffer frame;
    renderer.render(frame);
    const auto at = [&](int x, int y) { return frame.pixel(x, 179 - y); };
    EXPECT_EQ(at(8, 6), (Color{0, 255, 0, 255})) << "the sprite covers a background layer";
    EXPECT_EQ(at(56, 6), (Color{0, 255, 0, 255})) << "the sprite covers a layer after a foreground group";
    EXPECT_EQ(at(24, 6), kTile1) << "a foreground layer covers the sprite";
    EXPECT_EQ(at(40, 6), kTile1) << "a layer of a foreground group covers the sprite";
    EXPECT_EQ(at(20, 6), (Color{0, 0, 255, 255})) << "the overlay covers a foreground layer";
    EXPECT_EQ(at(8, 12), kTile0) << "above the sprite";
}

TEST(MapLayerDrawingTest, ImageLayersLieAmongTileLayersAndScrollWithTheirGroups) {
    // Bottom row: Ground's tile 1 in cell 1 over the picture Under (the bottom row, x 0-31);
    // Over (foreground, x 32-63) covers Ground's cell 2; Far, in a group of parallax 0.5, has
    // its own 0.5 and sits at the map's top.
    content::Level level = load(imageLayer(1, "Under", " offsetx=\"0\" offsety=\"16\"") + layer(2, "Ground", "0,2,2,0") +
                                imageLayer(3, "Over", " offsetx=\"32\" offsety=\"16\"", foreground("true")) +
                                " <group id=\"4\" name=\"Back\" parallaxx=\"0.5\">\n" +
                                imageLayer(5, "Far", " parallaxx=\"0.5\"") + layer(6, "Dots", "0,0,0,0") +
                                " </group>\n");
    ASSERT_EQ(level.imageLayers.size(), 3u);
    EXPECT_EQ(level.imageLayers[0].tileLayersBelow, 0u);
    EXPECT_EQ(level.imageLayers[1].tileLayersBelow, 1u);
    EXPECT_TRUE(level.imageLayers[1].foreground);
    EXPECT_EQ(level.imageLayers[2].parallax, (Vec2{0.25f, 1.0f}));
    EXPECT_EQ(level.tileLayers[1].parallax, (Vec2{0.5f, 1.0f}));

    // The view at (160, 90): world pixel (x, y) is screen pixel (x, 179 - y); with parallax 0.25
    // the view's left edge is at 0.25 × 160 - 160 = -120, so Far starts at screen x 120.
    Scene& scene = *level.scene;
    PixelCameraController::instance(scene)->gameObject().setPosition(Vec2{160.0f, 90.0f});
    GameObject& block = scene.createObject("block");
    block.setPosition(Vec2{32.0f, 0.0f});
    SpriteRenderer& sprite = block.addComponent<SpriteRenderer>();
    sprite.size = {32.0f, 4.0f};
    sprite.pivot = {0.0f, 0.0f};
    sprite.color = ledge::Color{0.0f, 1.0f, 0.0f, 1.0f};
    scene.runCreation();

    render::SceneRenderer renderer(level);
    render::Framebuffer frame;
    renderer.render(frame);
    const auto at = [&](int x, int y) { return frame.pixel(x, 179 - y); };
    EXPECT_EQ(at(8, 6), kTile0) << "the image under the tile layer";
    EXPECT_EQ(at(24, 6), kTile1) << "the tile layer over the image";
    EXPECT_EQ(at(40, 2), kTile0) << "a foreground image over a sprite and a tile";
    EXPECT_EQ(at(120 + 20, 20), kTile1) << "the image scrolled by its parallax times its group's";
    EXPECT_EQ(at(20, 20), render::kBlack) << "no image where the layer would be without parallax";
}

TEST(MapLayerDrawingTest, ParallaxScrollsAboutTheMapsParallaxOrigin) {
    // Origin (160, 8) in Tiled's pixels is world (160, 24) on this 32-unit-tall map. With the view
    // centred there, a layer of any factor is seen as if it had none.
    content::Level level = load(imageLayer(1, "Far", " parallaxx=\"0.5\" parallaxy=\"0.25\""),
                                "parallaxoriginx=\"160\" parallaxoriginy=\"8\"");
    EXPECT_EQ(level.parallaxOrigin, (Vec2{160.0f, 24.0f}));
    PixelCameraController::instance(*level.scene)->gameObject().setPosition(Vec2{160.0f, 24.0f});
    render::SceneRenderer renderer(level);
    render::Framebuffer frame;
    renderer.render(frame);
    // The view's bottom is at 24 - 90 = -66: world (x, y) is screen (x, 113 - y).
    EXPECT_EQ(frame.pixel(20, 113 - 20), kTile1) << "the picture where it lies in the map";
    EXPECT_EQ(frame.pixel(100, 113 - 20), render::kBlack);
}

TEST(MapLayerDrawingTest, TileObjectsShowTheirTiles) {
    // Tile 1 (gid 2) has a marker in its top-left pixel. "plain" has no class; "mirrored" is
    // flipped left-right; "hidden" lies on a hidden layer; "spike" draws its own picture.
    const std::string objects =
        " <objectgroup id=\"3\" name=\"Things\">\n"
        "  <object id=\"1\" name=\"plain\" gid=\"2\" x=\"0\" y=\"32\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"2\" name=\"mirrored\" gid=\"2147483650\" x=\"16\" y=\"32\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"3\" name=\"spike\" type=\"Spike\" gid=\"2\" x=\"48\" y=\"32\" width=\"16\" height=\"16\"/>\n"
        " </objectgroup>\n"
        " <objectgroup id=\"4\" name=\"Off\" visible=\"0\">\n"
        "  <object id=\"4\" name=\"hidden\" gid=\"2\" x=\"32\" y=\"32\" width=\"16\" height=\"16\"/>\n"
        " </objectgroup>\n";
    content::Level level = load(objects);
    PixelCameraController::instance(*level.scene)->gameObject().setPosition(Vec2{160.0f, 90.0f});
    level.scene->step();
    render::SceneRenderer renderer(level);
    render::Framebuffer frame;
    renderer.render(frame);
    const auto at = [&](int x, int y) { return frame.pixel(x, 179 - y); };
    EXPECT_EQ(at(0, 15), kTileMarker) << "the tile's top-left pixel";
    EXPECT_EQ(at(8, 8), kTile1);
    EXPECT_EQ(at(31, 15), kTileMarker) << "mirrored: the marker on the right";
    EXPECT_EQ(at(16, 15), kTile1);
    EXPECT_EQ(at(40, 8), render::kBlack) << "a hidden layer's tile object is not drawn";
    const GameObject* spike = level.scene->findObject("spike");
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->findChild("Tile"), nullptr) << "a prefab with a picture of its own gets no second one";
}

TEST(MapLayerDrawingTest, TheFlagIsABoolOfTileLayersImageLayersAndGroups) {
    struct Case {
        const char* what;
        std::string layers;
        std::string message;
    };
    const Case cases[] = {
        {"a text", layer(1, "Tiles", "1,0,0,0", foreground("yes", "string")),
         "layer 'Tiles' > property 'foreground': expected a bool"},
    };
    for (const Case& c : cases) {
        try {
            load(c.layers);
            ADD_FAILURE() << c.what << ": loads";
        } catch (const content::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

} // namespace
} // namespace ledge::runner_test
