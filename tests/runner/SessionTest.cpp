/*
 * Runs input scripts through host::Session and checks what the game sees frame by frame, and what
 * the session counts. Probe components added to the scene do the watching or trigger events at set
 * frames, while the test just calls step. A script line is a frame count followed by the inputs
 * held for that long, so the expected frame numbers follow from adding up the counts. Objects,
 * fields and runCreation come first, then the session, then the steps.
 */
#include "RunnerFixtures.h"

#include "host/InputScript.h"
#include "host/Session.h"
#include "level/GameManager.h"
#include "player/Player.h"

#include <gtest/gtest.h>

namespace ledge::runner_test {
namespace {

// What the game saw of its inputs in each frame step.
struct Seen {
    // The buttons are read from the scene's input; the axes and the last three flags are read from
    // the player's own fields.
    bool jumpHeld, jumpPressed, dashHeld, dashPressed;
    int x, y;
    bool shoot, roar, leap;
};

class InputProbe : public Component {
  public:
    LEDGE_COMPONENT(InputProbe)
    Player* player = nullptr;
    // One entry per frame step, so the index is the frame number counted from 0.
    std::vector<Seen> seen;
    // Reads through player without a check, so that pointer must be set before the first step.
    void frameStep(float) override {
        const Input& in = scene().input();
        seen.push_back({in.held("Jump"), in.pressed("Jump"), in.held("Dash"), in.pressed("Dash"),
                        player->HorizontalInput, player->VerticalInput, player->Shoot, player->Roar, player->Leap});
    }
};

const std::vector<std::string> kRoom = {
    "############",
    "#..........#",
    "#..........#",
    "#..P.......#",
    "############",
};

std::vector<Seen> play(const std::string& script, int frames) {
    TestLevel t = makeTestLevel(kRoom);
    InputProbe& probe = t.scene().createObject("probe").addComponent<InputProbe>();
    probe.player = &t.player->player;
    t.scene().runCreation();
    const host::InputScript parsed = host::parseInputScript(script, "test");
    host::Session session(t.scene(), parsed);
    for (int i = 0; i < frames; ++i) session.step();
    EXPECT_EQ(session.frame(), frames);
    // Returned as a copy, which is needed because the probe belongs to the level and dies with it
    // at the end of this function.
    return probe.seen;
}

// The member pointer picks which button to look at; the result lists the indexes where it is true,
// so presses in frames 0 and 2 give {0, 2}.
std::vector<int> pressFrames(const std::vector<Seen>& seen, bool Seen::*pressed) {
    std::vector<int> frames;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i].*pressed) frames.push_back(static_cast<int>(i));
    return frames;
}

TEST(SessionTest, ButtonsArePressedOnlyWhenTheyWereNotHeldTheFrameBefore) {
    struct Case {
        const char* script;
        std::vector<int> jumpPresses;
        std::vector<int> dashPresses;
    };
    // In the last case frames 0 and 1 are idle, 2 and 3 hold both, 4 holds jump and 5 holds dash.
    // Jump is one hold from 2 to 4, so it has one press; dash is let go in frame 4 and pressed
    // anew in 5.
    const Case cases[] = {
        {"3 jump\n", {0}, {}},
        {"1 jump\n1 jump\n", {0}, {}},         // the same hold over two lines
        {"1 jump\n1\n1 jump\n", {0, 2}, {}},   // released in between: two presses
        {"2\n2 jump dash\n1 jump\n1 dash\n", {2}, {2, 5}},
    };
    for (const Case& c : cases) {
        const std::vector<Seen> seen = play(c.script, 6);
        EXPECT_EQ(pressFrames(seen, &Seen::jumpPressed), c.jumpPresses) << c.script;
        EXPECT_EQ(pressFrames(seen, &Seen::dashPressed), c.dashPresses) << c.script;
    }
}

TEST(SessionTest, AxesAndHeldFieldsFollowTheScriptAndNothingIsHeldPastItsEnd) {
    // Four lines of one frame each, played for six, so frames 4 and 5 lie past the end. The first
    // two hold opposite directions, which cancel to 0.
    const std::vector<Seen> seen = play("1 left right\n1 up down\n1 left up shoot\n1 right down roar leap jump\n", 6);
    // Stops the test on a wrong length, since the lines below index the vector directly.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].x, 0);
    EXPECT_EQ(seen[1].y, 0);
    EXPECT_EQ(seen[2].x, -1);
    EXPECT_EQ(seen[2].y, 1);
    EXPECT_TRUE(seen[2].shoot);
    EXPECT_EQ(seen[3].x, 1);
    EXPECT_EQ(seen[3].y, -1);
    EXPECT_TRUE(seen[3].roar && seen[3].leap && seen[3].jumpHeld);
    for (int i = 4; i < 6; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].x, 0);
        EXPECT_FALSE(seen[static_cast<std::size_t>(i)].jumpHeld || seen[static_cast<std::size_t>(i)].leap);
    }
}

// Kills, writes the lines and moves the spawn point the summary counts, at chosen frames.
class FlowProbe : public Component {
  public:
    LEDGE_COMPONENT(FlowProbe)
    GameObject* checkpoint = nullptr;
    void frameStep(float) override {
        const std::uint64_t f = scene().frame();
        // The manager is looked up in the scene, so the test must have created one before the
        // steps reach this frame.
        if (f == 3) GameManager::instance(scene())->PlayerDead();
        if (f == 4) GameManager::instance(scene())->LevelSpawnPoint = checkpoint;
        if (f == 5) log("Next Level");
        if (f == 6) GameManager::instance(scene())->PlayerDead();
        if (f == 7) log("Player Dead"); // the wording alone is no death: the manager counts them
    }
};

TEST(SessionTest, CountsDeathsCheckpointsAndDoors) {
    TestLevel t = makeTestLevel(kRoom);
    Scene& scene = t.scene();
    GameObject& start = scene.createObject("start");
    GameObject& checkpoint = scene.createObject("checkpoint spawn");
    GameManager& manager = scene.createObject("manager").addComponent<GameManager>();
    // Set before the session exists, so the first spawn point is the starting state; the later
    // change to checkpoint is the one counted.
    manager.LevelSpawnPoint = &start;
    scene.createObject("probe").addComponent<FlowProbe>().checkpoint = &checkpoint;
    scene.runCreation();

    const host::InputScript empty;
    host::Session session(scene, empty);
    // Ten steps carry the scene past frame 7, where the last probe event happens.
    for (int i = 0; i < 10; ++i) session.step();
    // The two PlayerDead calls at frames 3 and 6; the line logged at frame 7 adds nothing.
    EXPECT_EQ(session.deaths(), 2);
    EXPECT_EQ(session.checkpointsTaken(), 1);
    EXPECT_EQ(session.doorsReached(), 1);
    EXPECT_EQ(session.player(), &t.player->player);
}

// "restart" is an input like the others, so a recording with restarts replays exactly: its press
// kills the player (who then glides back), holding it does nothing more, and a press during the
// glide is ignored.
TEST(SessionTest, ARestartPressKillsThePlayerOnce) {
    TestLevel t = makeTestLevel(kRoom);
    t.scene().runCreation();
    // Restart is held in frames 2 to 6, released in 7 and pressed again in 8, the last of the nine
    // steps.
    const host::InputScript script = host::parseInputScript("2\n5 restart\n1\n1 restart\n", "test");
    host::Session session(t.scene(), script);
    Player& player = t.player->player;
    player.RespawnTime = 10.0f; // still gliding at the second press
    std::vector<int> deathFrames;
    for (int i = 0; i < 9; ++i) {
        const bool before = player.isIn(Player::States::Respawn);
        session.step();
        // Records the change into Respawn and not the state itself; otherwise each frame of the
        // glide would be listed.
        if (!before && player.isIn(Player::States::Respawn)) deathFrames.push_back(i);
    }
    EXPECT_EQ(deathFrames, std::vector<int>{2}) << "held, then pressed again during the glide";
    // Writing the parsed script gives back the same text, idle lines included, which a faithful
    // recording relies on.
    EXPECT_EQ(host::writeInputScript(script), "2\n5 restart\n1\n1 restart\n");
}

} // namespace
} // namespace ledge::runner_test
