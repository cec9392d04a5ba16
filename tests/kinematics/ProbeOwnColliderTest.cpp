// An actor whose own collider lies on a layer it probes: whichever collider the single query meets
// first, the answer is whether something other than the actor is there.
#include <gtest/gtest.h>

#include "level/CollisionLayers.h"
#include "support/AsciiLevel.h"

namespace ledge::test {
namespace {

TEST(Probe, OwnColliderOnTheProbedLayerNeverHidesAnotherOne) {
    for (bool wallFirst : {true, false}) {
        Scene scene;
        if (wallFirst) addBox(scene, {10.0f, 6.0f}, {4.0f, 12.0f}); // left face at x = 8
        Actor& a = addActor(scene, {0.0f, 0.0f}, {8, 12}, "self", Layer::Solid);
        if (!wallFirst) addBox(scene, {10.0f, 6.0f}, {4.0f, 12.0f});
        EXPECT_FALSE(a.CheckColAtPlace({4.0f, 0.0f}, kSolid)) << "only itself, 0.1 short of the wall";
        EXPECT_TRUE(a.CheckColAtPlace({5.0f, 0.0f}, kSolid))
            << (wallFirst ? "wall made first" : "wall made last");
        EXPECT_TRUE(a.MoveHExact(9));
        EXPECT_EQ(a.gameObject().position().x, 4.0f);
    }
}

} // namespace
} // namespace ledge::test
