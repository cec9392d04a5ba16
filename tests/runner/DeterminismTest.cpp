#include "RunnerFixtures.h"

#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"
#include "host/TraceHash.h"
#include "presentation/PixelCameraController.h"
#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ledge::runner_test {
namespace {

const std::vector<std::string> kCourse = {
    "##############################",
    "#............................#",
    "#............................#",
    "#..............=====.........#",
    "#............................#",
    "#.......###..................#",
    "#..P.................W.......#",
    "##############################",
};

const char* kScript = R"(# run right, jump, dash up-right, come back
40 right
12 right jump
20 right
1 right up dash
30 right
1
1 jump
25 left
1 left dash
40 left
10 down
30
)";

struct Played {
    std::string trace;
    std::uint64_t pictures = 0; // hash of every rendered frame
};

Played play(std::uint64_t seed) {
    TestLevel t = makeTestLevel(kCourse, {.tileset = true});
    t.scene().random().reseed(seed);
    addWorm(t.scene(), t.ascii.feet('W'));
    addMovingPlatform(t.scene(), {200.0f, 70.0f}, {32.0f, 8.0f}, {25.0f, 0.0f});
    addFallingPlatform(t.scene(), {380.0f, 60.0f}, {32.0f, 8.0f});
    addCamera(t.scene(), t.player->object.position().xy()).m_Target = &t.player->object;

    const host::InputScript script = host::parseInputScript(kScript, "course");
    host::Session session(t.scene(), script);
    host::TraceWriter writer(t.scene());
    render::SceneRenderer renderer(t.level);
    render::Framebuffer frame;
    Played run;
    host::TraceHash pictures;
    for (std::int64_t i = 0; i < script.frameCount(); ++i) {
        session.step();
        writer.appendFrame(run.trace);
        renderer.render(frame, {.debug = i % 50 == 0});
        pictures.add(std::string_view(reinterpret_cast<const char*>(frame.bytes()),
                                      static_cast<std::size_t>(frame.width() * frame.height() * 4)));
    }
    run.pictures = pictures.value();
    return run;
}

TEST(DeterminismTest, TheSameRunTwiceGivesTheSameTraceAndPictures) {
    const Played a = play(7);
    const Played b = play(7);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.pictures, b.pictures);
    EXPECT_NE(a.trace.find("\"frame\":210,"), std::string::npos);
}

// A fixed fingerprint of the scripted run above, so a change to the frame order, the game's
// arithmetic or the trace format cannot pass unnoticed. Checked in the optimised build (the team's
// reference); when a change of behaviour is intended, run this test, check the new trace makes
// sense, and paste the hash it prints here.
TEST(DeterminismTest, TheScriptedCourseHasAFixedTraceHash) {
#ifndef NDEBUG
    GTEST_SKIP() << "the fixed hash is checked in the optimised build";
#else
    const Played run = play(7);
    host::TraceHash hash;
    hash.add(run.trace);
    constexpr const char* kExpected = "572eff984d519a96";
    EXPECT_EQ(hash.hex(), kExpected) << "the trace of the course changed; if that is intended, set kExpected to "
                                     << hash.hex();
#endif
}

} // namespace
} // namespace ledge::runner_test
