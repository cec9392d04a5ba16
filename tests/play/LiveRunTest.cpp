/*
 * Checks that a run played live can be repeated exactly from its recording. The same inputs drive
 * two separate but equal rooms, one through LiveRun and one through a Session that reads the saved
 * script. The test then compares the hashes of both traces and the players' final positions. The
 * hash itself is first checked against known FNV-1a values.
 */
#include "host/LiveRun.h"

#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"
#include "host/TraceHash.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ledge::host {
namespace {

const std::vector<std::string> kRoom = {
    "##################",
    "#................#",
    "#................#",
    "#.......===......#",
    "#................#",
    "#..P.........##..#",
    "##################",
};

// The scene is declared before the player so that it is built first and destroyed last. Each Room
// has its own scene, so the live run cannot influence the replay.
struct Room {
    Scene scene;
    std::unique_ptr<test::PlayerScenario> player;
    Room() {
        const test::AsciiLevel level = test::buildAsciiLevel(scene, kRoom);
        player = std::make_unique<test::PlayerScenario>(scene, level.feet('P'));
    }
};

FrameInput held(std::initializer_list<Button> buttons) {
    FrameInput input;
    for (const Button b : buttons) input.set(b, true);
    return input;
}

TEST(TraceHashTest, IsFnv1a64OverTheBytes) {
    TraceHash empty;
    EXPECT_EQ(empty.hex(), "cbf29ce484222325");
    TraceHash a;
    a.add("a");
    EXPECT_EQ(a.hex(), "af63dc4c8601ec8c");
    TraceHash whole;
    whole.add("{\"frame\":0}\n{\"frame\":1}\n");
    // The hash carries its state from one add() to the next, so feeding it frame by frame equals
    // hashing the whole text. The replay below depends on this.
    TraceHash pieces;
    pieces.add("{\"frame\":0}\n");
    pieces.add("{\"frame\":1}\n");
    EXPECT_EQ(whole.value(), pieces.value());
}

// What the window plays live must be what the headless runner plays from the saved recording.
TEST(LiveRunTest, ALiveRunIsTheReplayOfItsOwnRecording) {
    std::vector<FrameInput> inputs;
    // Appends the same input for a number of frames; the calls below make 100 frames in all.
    auto add = [&](FrameInput input, int frames) { inputs.insert(inputs.end(), frames, input); };
    add(held({Button::Right}), 20);
    add(held({Button::Right, Button::Jump}), 12);
    add(held({Button::Right}), 1);
    add(held({Button::Right, Button::Jump}), 1); // pressed again after a one-frame gap
    add(held({}), 10);
    add(held({Button::Dash, Button::Up, Button::Left}), 1);
    add(held({Button::Left}), 40);
    add(held({Button::Down}), 15);

    Room live;
    LiveRun run(live.scene);
    for (const FrameInput& input : inputs) run.step(input);
    EXPECT_EQ(run.frame(), static_cast<std::int64_t>(inputs.size()));

    Room replay;
    // The recording goes through its text form and back, so a loss in writing or parsing shows up
    // here, before the replay starts.
    const InputScript saved = parseInputScript(writeInputScript(run.played()), "recording");
    EXPECT_EQ(saved, InputScript::fromFrames(inputs));
    Session session(replay.scene, saved);
    TraceWriter trace(replay.scene);
    TraceHash hash;
    std::string line;
    while (session.frame() < saved.frameCount()) {
        // The step comes first, so the trace line describes the frame that has just run. The line
        // is emptied each time to keep earlier frames out of the hash.
        session.step();
        line.clear();
        trace.appendFrame(line);
        hash.add(line);
    }
    EXPECT_EQ(run.traceHash().hex(), hash.hex());
    EXPECT_EQ(live.player->object.position(), replay.player->object.position());
    EXPECT_NE(live.player->object.position().x, 0.0f);
}

} // namespace
} // namespace ledge::host
