// The player's picture: which animation each situation shows (the rows not already seen in the
// state tests), that a running animation is never restarted, and the sprite holder's scale.
#include <gtest/gtest.h>

#include "kinematics/PushBlock.h"
#include "level/CollisionLayers.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// Floor top at 16; a wall whose face is at x = 128.
const std::vector<std::string> kRoom = {
    "..........", "..........", "..........", "..........", "........##", "........##", "##########",
};

// Members are built in order: the level must be in the scene before the player is placed on its
// floor, and the two idle frames let it settle before a test starts.
struct Room {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kRoom);
    PlayerScenario p{scene, {40.0f, 16.0f}};
    Room() { p.hold({}, 2); }
};

TEST(PlayerSprite, AnimationOfEachSituation) {
    struct Case {
        const char* what;
        std::vector<PlayerInput> inputs; // one per frame
        const char* animation;
    };
    const PlayerInput right{.x = 1};
    const Case cases[] = {
        {"standing still", {{}}, "Idle"},
        {"running", {right, right}, "Run"},
        {"rising", {{.jump = true}, {.jump = true}}, "Jump"},
        {"falling", std::vector<PlayerInput>(30, PlayerInput{.jump = true}), "Fall"},
        {"ducking", {{.y = -1}}, "Ducking"},
        {"melee attack", {{.roar = true}}, "Attack"},
        {"bow attack", {{.shoot = true}}, "Shoot"},
        {"dashing", {{.dash = true}}, "Dash"},
    };
    // A new room for each case keeps speed and facing from leaking into the next. The animation
    // compared is that of the last frame, so 30 held jump frames lead past the top of the jump
    // into the fall.
    for (const Case& c : cases) {
        Room r;
        for (const PlayerInput& in : c.inputs)
            r.p.step(in);
        EXPECT_EQ(r.p.last().animation, c.animation) << c.what;
    }
}

TEST(PlayerSprite, HoldingIntoAWallRunsAndIntoAPushBlockPushes) {
    Room wall;
    wall.p.placeFeet({124.0f, 16.0f});
    wall.p.hold({.x = 1}, 5);
    EXPECT_EQ(wall.p.last().feet.x, 124.0f);
    EXPECT_EQ(wall.p.last().animation, "Run");

    Room crate;
    GameObject& block = crate.scene.createObject("crate");
    block.layer = Layer::Solid;
    // The block spans x 52 to 68 and rests on the floor. The player's right edge starts at 44, so
    // part of the 20 frames goes into walking the 8 units up to it.
    block.setPosition(Vec2{60.0f, 24.0f});
    block.addComponent<BoxCollider>().size = {16.0f, 16.0f};
    PushBlock& pb = block.addComponent<PushBlock>();
    pb.solid_layer = kSolid;
    crate.scene.runCreation();
    crate.p.hold({.x = 1}, 20);
    EXPECT_GT(block.position().x, 60.0f) << "the block was pushed";
    EXPECT_EQ(crate.p.last().animation, "Push");
}

TEST(PlayerSprite, ARunningAnimationIsNotRestarted) {
    Room r;
    r.p.hold({.x = 1}, 3);
    // Restarting would set the state time back, so a larger value after one more running frame
    // shows that the same play goes on.
    const float t = r.p.animator.stateTime();
    r.p.step({.x = 1});
    EXPECT_GT(r.p.animator.stateTime(), t);
}

TEST(PlayerSprite, TheHolderShowsTheSquashAndThePlayerIsMirroredByFacing) {
    Room r;
    r.p.step({.jump = true});
    // The jump sets 0.6 by 1.4 and the same frame already eases both by 0.04 toward 1; at that
    // rate the remaining 0.36 is gone well within the 30 frames below.
    EXPECT_EQ(r.p.sprite.localScale(), Vec3(0.6f + 0.04f, 1.4f - 0.04f, 1.0f));
    r.p.hold({.x = -1}, 30);
    EXPECT_EQ(r.p.sprite.localScale(), Vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(r.p.object.localScale(), Vec3(-1.0f, 1.0f, 1.0f));
    EXPECT_EQ(r.p.box.bounds().extents.x, 4.0f) << "mirroring keeps the box";
}

} // namespace
} // namespace ledge::test
