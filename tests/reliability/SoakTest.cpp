// The soak's checks each catch the fault they are for, and leave a healthy run alone.
#include "host/Soak.h"

#include "platform/Scene.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ledge {
namespace {

using host::SoakOptions;
using host::SoakReport;

const std::vector<std::string> kRoom = {
    "####################",
    "#..................#",
    "#..................#",
    "#......====........#",
    "#..................#",
    "#..P.......#####...#",
    "####################",
};

// Does something bad to the scene from frame `at` on.
class Saboteur : public Component {
  public:
    LEDGE_COMPONENT(Saboteur)
    enum class Fault { None, NanPosition, SpawnObjects, BuryPlayer, BadState, PinPlayer, ThrowPlayerOut };
    Fault fault = Fault::None;
    std::uint64_t at = 0;
    Player* player = nullptr;
    GameObject* box = nullptr;

    void lateStep(float) override {
        if (scene().frame() < at) return;
        switch (fault) {
        case Fault::None: break;
        case Fault::NanPosition: gameObject().setPosition(Vec2{std::numeric_limits<float>::quiet_NaN(), 0.0f}); break;
        case Fault::SpawnObjects: scene().createObject("stray"); break;
        case Fault::BuryPlayer:
            // Once: the crush test of the next frame must catch it.
            if (scene().frame() == at) box->setPosition(player->gameObject().position().xy());
            break;
        case Fault::PinPlayer:
            // The crush test is off, so the player stays inside.
            player->enabled = false;
            box->setPosition(player->gameObject().position().xy());
            break;
        case Fault::BadState: player->fsm->changeState(static_cast<Player::States>(42)); break;
        case Fault::ThrowPlayerOut: player->gameObject().setPosition(Vec2{160.0f, -300.0f}); break;
        }
    }
};

struct World {
    Scene scene;
    test::AsciiLevel level = test::buildAsciiLevel(scene, kRoom);
    test::PlayerScenario player{scene, level.feet('P')};
    GameObject& box = test::addBox(scene, {-100.0f, -100.0f}, {16.0f, 16.0f});
    Saboteur& saboteur = scene.createObject("saboteur").addComponent<Saboteur>();

    World(Saboteur::Fault fault, std::uint64_t at) {
        saboteur.fault = fault;
        saboteur.at = at;
        saboteur.player = &player.player;
        saboteur.box = &box;
        scene.runCreation();
    }

    SoakReport soak(std::int64_t frames, SoakOptions options = {}) {
        options.frames = frames;
        options.levelSize = Vec2{320.0f, 112.0f};
        return host::runSoak(scene, host::restlessPlayer(7, frames), options);
    }
};

TEST(Soak, EachCheckCatchesItsFaultAtItsFrame) {
    struct Row {
        Saboteur::Fault fault;
        std::int64_t frame; // of the violation; -1: none
        const char* words;
    };
    const Row rows[] = {
        {Saboteur::Fault::None, -1, ""},
        {Saboteur::Fault::NanPosition, 40, "object 'saboteur' at a position that is not finite"},
        {Saboteur::Fault::SpawnObjects, 40, "objects other than particles and projectiles, the level has"},
        {Saboteur::Fault::BuryPlayer, -1, ""}, // the crush test fires in the next frame
        {Saboteur::Fault::PinPlayer, 41, "the player is inside a solid"},
        {Saboteur::Fault::BadState, 40, "player state machine in state 42"},
        {Saboteur::Fault::ThrowPlayerOut, 40, "the player left the level: at (160.000000, -300.000000)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        World world(row.fault, 40);
        const SoakReport report = world.soak(600);
        if (row.frame < 0) {
            EXPECT_FALSE(report.violation) << report.violation->what;
            EXPECT_EQ(report.frames, 600);
            continue;
        }
        ASSERT_TRUE(report.violation);
        EXPECT_EQ(report.violation->frame, row.frame);
        EXPECT_EQ(report.frames, row.frame + 1);
        EXPECT_NE(report.violation->what.find(row.words), std::string::npos) << report.violation->what;
    }
}

TEST(Soak, BuriedPlayerDiesInsteadOfStayingInside) {
    World world(Saboteur::Fault::BuryPlayer, 40);
    const SoakReport report = world.soak(42); // buried after frame 40, crushed in frame 41
    EXPECT_FALSE(report.violation);
    EXPECT_TRUE(world.player.player.isIn(Player::States::Respawn));
}

TEST(Soak, HeapGrowthPastWarmupIsCaught) {
    // A fake heap of 100,000 bytes with a wobble of up to 600 (particles come and go), plus `extra`.
    // Warm-up is 200 frames, windows are 100 frames (the first ends after frame 299).
    struct Row {
        const char* name;
        std::int64_t (*extra)(std::int64_t frame);
        std::int64_t frame; // of the violation; -1: none
        const char* words;
    };
    const Row rows[] = {
        {"steady", [](std::int64_t) -> std::int64_t { return 0; }, -1, ""},
        {"bursts within the slack", [](std::int64_t f) -> std::int64_t { return f > 200 && f % 500 == 0 ? 900'000 : 0; }, -1, ""},
        {"a jump of 2 MiB", [](std::int64_t f) -> std::int64_t { return f >= 350 ? 2 << 20 : 0; }, 350,
         "more than its peak during warm-up"},
        // 64 bytes a frame from frame 300: the window 400..499 rests 6,500 bytes above the first.
        {"a slow leak", [](std::int64_t f) -> std::int64_t { return f > 300 ? (f - 300) * 64 : 0; }, 499,
         "the resting heap grew from 100000 to 106500 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world(Saboteur::Fault::None, 0);
        std::int64_t frame = -1;
        SoakOptions options;
        options.warmupFrames = 200;
        options.heapWindowFrames = 100;
        options.restingSlackBytes = 4096;
        options.heapUsage = [&] {
            ++frame;
            return host::HeapUsage{100'000 + (frame % 7) * 100 + row.extra(frame), 10, frame};
        };
        const SoakReport report = world.soak(2000, options);
        if (row.frame < 0) {
            EXPECT_FALSE(report.violation) << report.violation->what;
            continue;
        }
        ASSERT_TRUE(report.violation);
        EXPECT_EQ(report.violation->frame, row.frame);
        EXPECT_NE(report.violation->what.find(row.words), std::string::npos) << report.violation->what;
    }
}

// Its running jump with a dash at the top reads, in the script, as a run-and-jump span (one way,
// with jump), a dash span of 8 to 16 frames, then the run again. The dash goes one of eight ways:
// it never holds left and right together, which would cancel the horizontal input.
TEST(Soak, RestlessDashesHoldOneHorizontalDirectionAtATime) {
    const host::InputScript script = host::restlessPlayer(7, 200'000);
    const auto& spans = script.spans();
    auto oneWay = [](const host::FrameInput& in) { return in.left != in.right; };
    auto runOnly = [&](const host::FrameInput& in, const host::FrameInput& like) {
        host::FrameInput run;
        run.left = like.left;
        run.right = like.right;
        return in == run;
    };
    int dashes = 0, straightUpOrDown = 0;
    for (std::size_t i = 1; i + 1 < spans.size(); ++i) {
        const host::FrameInput &jump = spans[i - 1].held, &dash = spans[i].held, &after = spans[i + 1].held;
        host::FrameInput runAndJump;
        runAndJump.left = jump.left;
        runAndJump.right = jump.right;
        runAndJump.jump = true;
        if (!(oneWay(jump) && jump == runAndJump && runOnly(after, jump))) continue;
        if (!dash.dash || dash.jump || dash.shoot || dash.roar || dash.leap || spans[i].frames < 8 ||
            spans[i].frames > 16)
            continue;
        ++dashes;
        EXPECT_FALSE(dash.left && dash.right) << "span " << i;
        straightUpOrDown += !dash.left && !dash.right;
    }
    EXPECT_GT(dashes, 50);
    EXPECT_GT(straightUpOrDown, 0) << "up and down dashes hold no horizontal direction";
}

TEST(Soak, RestlessInputsFollowTheSeed) {
    const host::InputScript a = host::restlessPlayer(3, 10'000);
    EXPECT_EQ(a.frameCount(), 10'000);
    EXPECT_EQ(a, host::restlessPlayer(3, 10'000));
    EXPECT_NE(a, host::restlessPlayer(4, 10'000));
    // Restless: many spans, and every button of play held at some point (it never restarts: its
    // deaths come from playing).
    EXPECT_GT(a.spans().size(), 400u);
    host::FrameInput any;
    for (const host::InputSpan& s : a.spans())
        for (host::Button b : host::kAllButtons)
            if (s.held.held(b)) any.set(b, true);
    for (host::Button b : host::kAllButtons)
        EXPECT_EQ(any.held(b), b != host::Button::Restart) << host::buttonName(b);

    const host::InputScript head = host::firstFrames(a, 1234);
    EXPECT_EQ(head.frameCount(), 1234);
    EXPECT_EQ(host::firstFrames(head, 1234), head);
    EXPECT_EQ(host::firstFrames(a, 20'000), a);
}

} // namespace
} // namespace ledge
