/*
 * Checks that a player placed by an ASCII level starts on the floor, faces right and stays put
 * while no input is given.
 */
#include <gtest/gtest.h>

#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

TEST(PlayerScenario, BuildsAPlayerThatStandsOnTheFloorFacingRight) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, {
                                                  "......",
                                                  "..P...",
                                                  "######",
                                              });
    PlayerScenario p(scene, level.feet('P'));
    EXPECT_EQ(p.object.tag, "Player");
    EXPECT_EQ(p.player.Facing, Facings::Right);
    p.hold({}, 5);
    EXPECT_EQ(p.last().state, Player::States::Normal);
    // Rows are 16 units high and the lowest one is the floor, so its top is y = 16.
    EXPECT_EQ(p.last().feet.y, 16.0f);
    EXPECT_EQ(p.frames().size(), 5u);
}

} // namespace
} // namespace ledge::test
