#include <gtest/gtest.h>

#include <algorithm>

#include "FlowWorld.h"
#include "support/PlayerScenario.h"

namespace ledge::test {
namespace {

// Writes "<label>@<block x>" each time it is moved sideways.
class JournalActor : public Actor {
  public:
    LEDGE_COMPONENT(JournalActor)
    std::vector<std::string>* journal = nullptr;
    std::string label;
    const GameObject* block = nullptr;
    bool MoveHExact(int n) override {
        journal->push_back(label + "@" + std::to_string(static_cast<int>(block->position().x)));
        return Actor::MoveHExact(n);
    }
};

JournalActor& addJournalActor(Scene& scene, Vec2 feet, std::string label, std::vector<std::string>& journal,
                              const GameObject& block) {
    JournalActor& a = addActor<JournalActor>(scene, feet, {8, 12}, label);
    a.journal = &journal;
    a.label = std::move(label);
    a.block = &block;
    return a;
}

TEST(MovingBlock, SidewaysItMovesFirstThenCarriesTheTopThenShovesTheSideAhead) {
    for (float speed : {120.0f, -120.0f}) { // two pixels a frame
        Scene scene;
        auto& block = addMovingSolid<MovingBlock>(scene, {0, 0}, {16, 16}, {speed, 0});
        std::vector<std::string> journal;
        const GameObject& b = block.gameObject();
        JournalActor& top = addJournalActor(scene, {0, 8}, "top", journal, b);
        JournalActor& right = addJournalActor(scene, {12, -6}, "right", journal, b);
        JournalActor& left = addJournalActor(scene, {-12, -6}, "left", journal, b);
        JournalActor& under = addJournalActor(scene, {0, -20}, "under", journal, b);
        for (JournalActor* a : {&top, &right, &left, &under})
            a->solid_layer = 0;
        scene.step();
        if (speed > 0) {
            EXPECT_EQ(journal, (std::vector<std::string>{"top@1", "right@1", "top@2", "right@2"}));
            EXPECT_EQ(pos(left).x, -12.0f) << "the trailing side is left behind";
        } else {
            EXPECT_EQ(journal, (std::vector<std::string>{"top@-1", "left@-1", "top@-2", "left@-2"}));
            EXPECT_EQ(pos(right).x, 12.0f) << "the trailing side is left behind";
        }
        EXPECT_EQ(pos(under).x, 0.0f);
    }
}

// A floor with its top at 0; the block's bottom at 12. Under the block: a short actor hanging in the
// air and a tall one standing on the floor, both touching the block; one more actor on its top.
struct VerticalRig {
    Scene scene;
    MovingBlock* block = nullptr;
    Actor* hanging = nullptr;
    Actor* standing = nullptr;
    Actor* onTop = nullptr;

    explicit VerticalRig(float speedY) {
        addBox(scene, {0, -8}, {200, 16});
        block = &addMovingSolid<MovingBlock>(scene, {0, 20}, {40, 16}, {0, speedY});
        hanging = &addActor(scene, {-10, 6}, {8, 6}, "hanging");
        standing = &addActor(scene, {10, 0}, {8, 12}, "standing");
        onTop = &addActor(scene, {0, 28}, {8, 12}, "on top");
    }
    float feet(const Actor* a) const {
        ColliderBox box;
        a->colliderBox(box);
        return box.bottom();
    }
};

TEST(MovingBlock, GoingDownItTakesTheTopAlongAndShovesWhatIsUnderItUnlessAFloorHoldsIt) {
    VerticalRig rig(-60.0f); // one pixel a frame
    stepFrames(rig.scene, 3);
    EXPECT_EQ(pos(*rig.block).y, 17.0f);
    EXPECT_EQ(rig.feet(rig.onTop), 25.0f);
    EXPECT_EQ(rig.feet(rig.hanging), 3.0f);
    EXPECT_EQ(rig.feet(rig.standing), 0.0f) << "held by the floor; the block sinks into it";
    EXPECT_TRUE(rig.standing->CollisionSelf(kSolid));
}

TEST(MovingBlock, GoingUpItLiftsTheTopAndLeavesWhatIsUnderIt) {
    VerticalRig rig(60.0f);
    stepFrames(rig.scene, 3);
    EXPECT_EQ(pos(*rig.block).y, 23.0f);
    EXPECT_EQ(rig.feet(rig.onTop), 31.0f);
    EXPECT_EQ(rig.feet(rig.hanging), 6.0f);
    EXPECT_EQ(rig.feet(rig.standing), 0.0f);
}

TEST(MovingBlock, AnActorStoppedByACeilingStaysAndTheBlockRisesIntoIt) {
    VerticalRig rig(60.0f);
    addBox(rig.scene, {0, 40 + 2 + 8}, {200, 16}); // two units above the top actor's head
    stepFrames(rig.scene, 4);
    EXPECT_EQ(pos(*rig.block).y, 24.0f) << "the block neither stops nor turns";
    EXPECT_EQ(rig.block->Speed.y, 60.0f);
    EXPECT_EQ(rig.feet(rig.onTop), 30.0f);
    EXPECT_TRUE(rig.onTop->CollisionSelf(kSolid)) << "overlapped by the block";
}

TEST(MovingBlock, ReversalFlipsOnlyThatAxisAndNeverSquashes) {
    Scene scene;
    auto& block = addMovingSolid<MovingBlock>(scene, {0, 0}, {16, 16}, {60, 30});
    addBumper(scene, {8 + 1.25f + 4, 0}, {8, 8});
    stepFrames(scene, 3);
    EXPECT_EQ(block.Speed, Vec2(-60, 30));
    EXPECT_EQ(block.SpriteScale, Vec2(1, 1));
    EXPECT_EQ(block.SpriteHolder->localScale(), Vec3(1, 1, 1));
}

// ---- as the player experiences it

// A shelf with a checkpoint on the upper left; the block patrols the floor below.
const std::vector<std::string> kCrusher = {
    "#################", "#...............#", "#.C.............#", "#######.........#",
    "#...............#", "#...............#", "#################",
};

TEST(MovingBlockCrush, PlayerShovedIntoAWallDiesAndRespawnsAtTheCheckpoint) {
    Scene scene;
    AsciiLevel level = buildAsciiLevel(scene, kCrusher);
    const Vec2 checkpointFeet = level.feet('C');
    // The player object stands 9 units above its feet (box 14 tall, 2 below the position).
    GameObject& spawn = addPoint(scene, {checkpointFeet.x, checkpointFeet.y + 9});
    addManager(scene);
    Checkpoint& checkpoint = addCheckpoint(scene, checkpointFeet + Vec2{0, 8}, &spawn);
    auto& block = addMovingSolid<MovingBlock>(scene, {24, 24}, {16, 16}, {30, 0});
    addBumper(scene, {12, 24}, {7.5f, 8});   // right face at 15.75: turns the block at the left wall
    addBumper(scene, {256.25f, 24}, {8, 8}); // left face at 252.25: the block's face stops at 252
    PlayerScenario p(scene, checkpointFeet);
    p.player.RespawnTime = 0.5f;

    p.step();
    EXPECT_FALSE(checkpoint.Pickable) << "activated by standing on it";

    // Run off the shelf and press against the right wall until the block arrives.
    ASSERT_TRUE(
        p.stepUntil({.x = 1}, 900, [](const PlayerFrame& f) { return f.state == Player::States::Respawn; }));
    const PlayerFrame death = p.last();
    EXPECT_EQ(death.feet, Vec2(252, 16)) << "died against the wall";
    EXPECT_EQ(death.log, (std::vector<std::string>{"Player Dead"}));
    EXPECT_GT(pos(block).x + 8.0f, 248.0f) << "the block overlaps the player";

    ASSERT_TRUE(
        p.stepUntil({.x = 1}, 120, [](const PlayerFrame& f) { return f.state != Player::States::Respawn; }));
    EXPECT_EQ(p.last().log, (std::vector<std::string>{"Player Respawn"}));
    EXPECT_EQ(p.last().feet, checkpointFeet);
    p.hold({}, 10);
    EXPECT_EQ(p.last().state, Player::States::Normal);
    EXPECT_EQ(p.last().feet, checkpointFeet) << "under control again, standing on the shelf";

    std::vector<std::string> flow;
    for (const std::string& line : logLines(scene))
        if (line.rfind("Player", 0) == 0) flow.push_back(line);
    EXPECT_EQ(flow, (std::vector<std::string>{"Player Dead", "Player Respawn"}));
}

} // namespace
} // namespace ledge::test
