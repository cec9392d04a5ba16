#include <gtest/gtest.h>

#include "level/CollisionLayers.h"
#include "support/AsciiLevel.h"

namespace ledge::test {
namespace {

// A floor whose top is at y = 16 and a wall whose left face is at x = 64.
const std::vector<std::string> kRoom = {
    "....#",
    "....#",
    "#####",
};

TEST(Probe, BottomEdgeOnTileTopIsGroundedButNotInside) {
    Scene scene;
    buildAsciiLevel(scene, kRoom);
    Actor& a = addActor(scene, {24.0f, 16.0f}, {8.0f, 12.0f});
    EXPECT_FALSE(a.CollisionSelf(kSolid));
    EXPECT_TRUE(a.CheckColAtPlace({0, -1}, kSolid));
    EXPECT_TRUE(a.OnGround());

    a.gameObject().setPosition(Vec2{24.0f, 17.0f + 6.0f});
    EXPECT_FALSE(a.CheckColAtPlace({0, -1}, kSolid)) << "the shrunk rectangle stops 0.1 short";
    EXPECT_FALSE(a.OnGround());
}

TEST(Probe, OwnColliderNeverBlocksButCountsForSelfTest) {
    Scene scene;
    Actor& a = addActor(scene, {100.0f, 100.0f}, {8.0f, 12.0f}, "self", Layer::Solid);
    EXPECT_FALSE(a.CheckColAtPlace({0, 0}, kSolid));
    EXPECT_TRUE(a.CollisionSelf(kSolid));
}

TEST(Probe, RisingThroughOneWayIsNotGroundedByAnotherBelow) {
    Scene scene;
    // Two one-way platforms one unit apart vertically: the actor overlaps the upper one.
    addBox(scene, {50.0f, 20.5f}, {40.0f, 1.0f}, Layer::OneWay);
    addBox(scene, {50.0f, 18.5f}, {40.0f, 1.0f}, Layer::OneWay);
    Actor& a = addActor(scene, {50.0f, 20.0f}, {8.0f, 12.0f});
    EXPECT_TRUE(a.CheckColAtPlace({0, -1}, kOneWay));
    EXPECT_TRUE(a.CollisionSelf(kOneWay));
    EXPECT_FALSE(a.OnGround());
}

TEST(Probe, SideStripReachesHalfAUnit) {
    struct Case {
        float gap;
        bool found;
    };
    for (Case c : {Case{0.4f, true}, Case{0.6f, false}, Case{0.0f, true}}) {
        Scene scene;
        Actor& a = addActor(scene, {0.0f, 0.0f}, {8.0f, 12.0f}); // right edge at x = 4
        addBox(scene, {4.0f + c.gap + 5.0f, 6.0f}, {10.0f, 12.0f});
        EXPECT_EQ(a.CheckColInDir({1, 0}, kSolid), c.found) << "gap " << c.gap;
    }
}

TEST(Probe, SideStripSkipsTheTopTenthAndTestsXFirst) {
    Scene scene;
    Actor& a = addActor(scene, {0.0f, 0.0f}, {8.0f, 12.0f}); // top at y = 12
    // A wall touching only the top 0.05 of the right face.
    addBox(scene, {6.0f, 12.0f + 0.5f - 0.05f}, {4.0f, 1.0f});
    EXPECT_FALSE(a.CheckColInDir({1, 0}, kSolid));
    // Something above the actor only: direction (1, 1) probes the right strip alone.
    addBox(scene, {0.0f, 12.2f}, {4.0f, 0.4f});
    EXPECT_TRUE(a.CheckColInDir({0, 1}, kSolid));
    EXPECT_FALSE(a.CheckColInDir({1, 1}, kSolid));
}

TEST(Probe, CollisionAtPlaceIsATwoUnitSquare) {
    Scene scene;
    addBox(scene, {15.0f, 0.0f}, {10.0f, 10.0f}); // left face at x = 10
    Actor& a = addActor(scene, {-100.0f, 0.0f}, {30.0f, 30.0f});
    EXPECT_TRUE(a.CollisionAtPlace({9.1f, 0.0f}, kSolid));
    EXPECT_FALSE(a.CollisionAtPlace({8.9f, 0.0f}, kSolid));
}

TEST(Probe, ActorWithoutColliderFindsNothingAndSaysSo) {
    Scene scene;
    buildAsciiLevel(scene, kRoom);
    GameObject& o = scene.createObject("ghost");
    o.setPosition(Vec2{24.0f, 10.0f});
    Actor& a = o.addComponent<Actor>();
    a.solid_layer = kSolid;
    scene.runCreation();
    EXPECT_TRUE(scene.log().contains("This Actor has no Collider2D component"));
    EXPECT_FALSE(a.CheckColAtPlace({0, 0}, kSolid));
    EXPECT_FALSE(a.OnGround());
    EXPECT_FALSE(a.MoveHExact(3));
    EXPECT_EQ(o.position().x, 27.0f);
}

} // namespace
} // namespace ledge::test
