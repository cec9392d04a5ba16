// Where things land: the one flip from Tiled's y-down to our y-up, with layer and group offsets,
// rotated rectangles, tile objects (anchored at their bottom-left), polygons and infinite maps.
#include <gtest/gtest.h>

#include "LevelKit.h"
#include "level/CollisionLayers.h"
#include "platform/Collider.h"
#include "platform/Layers.h"

namespace ledge::test {
namespace {

constexpr float kH = 6 * 16; // the test maps are 6 tiles tall

TEST(Placement, ShapesAndOffsets) {
    const std::string layers =
        floorLayer(10, 6) +
        " <group id=\"3\" name=\"Upper\" offsetx=\"16\" offsety=\"-16\">\n  <properties>\n"
        "   <property name=\"collision_layer\" value=\"OneWay\"/>\n  </properties>\n"
        "  <layer id=\"4\" name=\"Planks\" width=\"10\" height=\"6\">\n   <data encoding=\"csv\">\n"
        "0,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0,0,7,0,0,0,0,0,0,0,\n"
        "0,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0\n</data>\n  </layer>\n </group>\n"
        " <objectgroup id=\"5\" name=\"Things\" offsetx=\"8\">\n"
        "  <object id=\"1\" name=\"turned\" type=\"Solid\" x=\"32\" y=\"32\" width=\"32\" height=\"16\" rotation=\"90\"/>\n"
        "  <object id=\"2\" name=\"tile\" type=\"Spike\" gid=\"8\" x=\"64\" y=\"96\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"3\" name=\"wedge\" type=\"Solid\" x=\"100\" y=\"20\">\n"
        "   <polygon points=\"0,0 32,0 32,16\"/>\n  </object>\n"
        " </objectgroup>\n";
    content::Level l = loadInline(tmxMap(10, 6, layers));

    // Group offset (16, -16) moves the plank one tile right and one up; the group's layer applies.
    std::vector<TilemapCollider*> maps;
    l.scene->findAll(maps);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1]->gameObject().layer, Layer::OneWay);
    EXPECT_EQ(maps[1]->origin(), Vec2(16.0f, 16.0f));
    EXPECT_TRUE(maps[1]->cell(2, 2)); // Tiled row 3 of 6 is our row 2

    // Turned 90 degrees clockwise about its top-left corner: it hangs below that corner, to its left.
    const ColliderBox turned = named(l, "turned").getComponent<BoxCollider>()->bounds();
    EXPECT_EQ(turned.center, Vec2(8.0f + 24.0f, kH - 48.0f));
    EXPECT_EQ(turned.extents, Vec2(8.0f, 16.0f));

    // A tile object stands on its (x, y).
    EXPECT_EQ(named(l, "tile").position().xy(), Vec2(8.0f + 72.0f, kH - 88.0f));

    // A polygon's box is the box around its points.
    const GameObject& wedge = named(l, "wedge");
    EXPECT_EQ(wedge.position().xy(), Vec2(8.0f + 116.0f, kH - 28.0f));
    EXPECT_EQ(wedge.getComponent<BoxCollider>()->size, Vec2(32.0f, 16.0f));
}

TEST(Placement, InfiniteMapsFlipAtTheirLowestChunk) {
    std::string chunk;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) chunk += (y == 15 ? "1" : "0") + std::string(x < 15 || y < 15 ? "," : "");
        chunk += "\n";
    }
    const std::string map =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"16\" height=\"16\" tilewidth=\"16\" tileheight=\"16\" infinite=\"1\" "
        "nextlayerid=\"3\" nextobjectid=\"2\">\n <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
        " <layer id=\"1\" name=\"Ground\" width=\"16\" height=\"16\">\n  <data encoding=\"csv\">\n"
        "   <chunk x=\"-16\" y=\"-16\" width=\"16\" height=\"16\">\n" + chunk + "</chunk>\n  </data>\n </layer>\n"
        " <objectgroup id=\"2\" name=\"Objects\">\n  <object id=\"1\" name=\"p\" type=\"Player\" x=\"-100\" y=\"-16\">\n"
        "   <point/>\n  </object>\n </objectgroup>\n</map>\n";
    content::Level l = loadInline(map);
    std::vector<TilemapCollider*> maps;
    l.scene->findAll(maps);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->origin(), Vec2(-256.0f, 0.0f));
    EXPECT_TRUE(maps[0]->cell(0, 0));
    // Standing on the bottom row's top edge.
    ColliderBox box;
    ASSERT_TRUE(l.player->getComponent<BoxCollider>());
    box = l.player->getComponent<BoxCollider>()->bounds();
    EXPECT_EQ(box.bottom(), 16.0f);
    for (int i = 0; i < 30; ++i) l.scene->step();
    EXPECT_EQ(l.player->getComponent<BoxCollider>()->bounds().bottom(), 16.0f); // it stays there
}

} // namespace
} // namespace ledge::test
