// The reach of every move, measured by playing small maps through the real level builder, prefabs
// and input path at the default tuning, and compared with the table in docs/designing-levels.md.
// With LEDGE_UPDATE_GUIDE=1 in the environment the test writes the measured table into the guide
// instead of failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AsciiMap.h"
#include "LevelKit.h"
#include "content/Prefab.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "player/Player.h"
#include "solids/MovingPlatform.h"

namespace ledge::test {
namespace {

constexpr float kTile = 16.0f;

struct Sample {
    Vec2 feet;
    Vec2 speed;
    Player::States state = Player::States::Normal;
    bool onGround = false;
};

// Plays `script` (the input script format) on a map and records the player after every frame;
// `also` runs after each frame with the level, for other objects.
std::vector<Sample> play(const std::vector<std::string>& rows, const std::vector<AsciiObject>& objects,
                         const std::string& script, const std::function<void(content::Level&)>& also = {}) {
    content::Level level = loadAsciiMap(rows, objects);
    const host::InputScript input = host::parseInputScript(script, "guide");
    host::Session session(*level.scene, input);
    std::vector<Sample> out;
    for (std::int64_t i = 0; i < input.frameCount(); ++i) {
        session.step();
        Player* p = session.player();
        if (!p) throw std::runtime_error("the map has no player (script " + script + ")");
        const Vec2 at = p->gameObject().position().xy();
        out.push_back({{at.x, at.y - content::kPlayerFeetToCenter}, p->Speed, p->state(), p->onGround});
        if (also) also(level);
    }
    return out;
}

const AsciiObject kPlayer{'P', "Player"};

// The first frame at or after `from` where `pred` holds, or -1.
int firstFrame(const std::vector<Sample>& s, int from, const std::function<bool(const Sample&)>& pred) {
    for (int i = std::max(from, 0); i < static_cast<int>(s.size()); ++i)
        if (pred(s[static_cast<std::size_t>(i)])) return i;
    return -1;
}

float highestFeet(const std::vector<Sample>& s, int from, int to) {
    float best = -1e9f;
    for (int i = from; i < to && i < static_cast<int>(s.size()); ++i) best = std::max(best, s[static_cast<std::size_t>(i)].feet.y);
    return best;
}

// One flight: from the last frame on the ground before `from` to the first landing after it.
struct Flight {
    float height = 0;   // feet, highest point above the take-off
    float length = 0;   // feet, horizontal distance from take-off to landing
    int frames = 0;     // frames in the air
};

Flight flightAfter(const std::vector<Sample>& s, int from) {
    const int off = firstFrame(s, from, [](const Sample& x) { return !x.onGround; });
    if (off < 1) throw std::runtime_error("the player never left the ground");
    const int land = firstFrame(s, off, [](const Sample& x) { return x.onGround; });
    if (land < 0) throw std::runtime_error("the player never landed");
    const Sample& start = s[static_cast<std::size_t>(off - 1)];
    return {highestFeet(s, off, land) - start.feet.y, s[static_cast<std::size_t>(land)].feet.x - start.feet.x,
            land - off};
}

// ---- the maps -----------------------------------------------------------------------------------

const std::vector<std::string> kFlat = {
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    ".P................................................",
    "##################################################",
};

// A ledge to run off, high above the floor.
const std::vector<std::string> kEdge = {
    "..............",
    "..............",
    ".P............",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "######........",
    "##############",
};

// A wall on the right of the start, taller than any jump.
const std::vector<std::string> kWall = {
    "..........#",
    "..........#",
    "..........#",
    "..........#",
    "..........#",
    "..........#",
    ".........P#",
    "###########",
};

// The player starts high in the air over a deep floor.
const std::vector<std::string> kSky = {
    ".........................",
    "............P............",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    ".........................",
    "#########################",
};

// A spring on the floor under the player's drop.
const std::vector<std::string> kSpringDrop = {
    ".......",
    ".......",
    "...P...",
    ".......",
    ".......",
    ".......",
    ".......",
    ".......",
    ".......",
    ".......",
    "...S...",
    "#######",
};

// A falling platform over a pit, the player standing on it.
const std::vector<std::string> kCrumble = {
    ".......",
    "...P...",
    "...F...",
    ".......",
    ".......",
    "#######",
};

// A ladder four tiles tall; the player stands at its foot.
const std::vector<std::string> kLadder = {
    ".......",
    ".......",
    ".......",
    ".......",
    "...H...",
    "...H...",
    "...H...",
    "...P...",
    "#######",
};

// A step `tiles` high right of the player, one tile away.
std::vector<std::string> stepOf(int tiles) {
    std::vector<std::string> rows(8, "..............");
    for (int i = 0; i < tiles; ++i) rows[rows.size() - 1 - static_cast<std::size_t>(i)] = "....##########";
    rows.back()[2] = 'P';
    rows.push_back("##############");
    return rows;
}

// A track between two bumper columns 8 tiles apart; the platform starts in the middle.
const std::vector<std::string> kTrack = {
    "..........",
    "..........",
    "B...M....B",
    ".....P....",
    "##########",
};

// ---- measurements -------------------------------------------------------------------------------

struct Row {
    std::string move;
    std::string how;
    std::string value; // with its unit
    std::string tiles; // the same in tiles, when it is a length or a speed
};

std::string fmt(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string tilesText(int n) { return std::to_string(n) + (n == 1 ? " tile" : " tiles"); }

Row length(std::string move, std::string how, double units) {
    return {std::move(move), std::move(how), fmt(units, 1) + " units", fmt(units / kTile, 2) + " tiles"};
}
Row speed(std::string move, std::string how, double unitsPerSecond) {
    return {std::move(move), std::move(how), fmt(unitsPerSecond, 1) + " units/s", fmt(unitsPerSecond / kTile, 2) + " tiles/s"};
}
Row frames(std::string move, std::string how, int n) {
    return {std::move(move), std::move(how), std::to_string(n) + " frames (" + fmt(n / 60.0, 2) + " s)", ""};
}

// Displacement of the feet while the player is in state Dash (from the frame before it starts).
Vec2 dashDisplacement(const std::vector<Sample>& s) {
    const int start = firstFrame(s, 0, [](const Sample& x) { return x.state == Player::States::Dash; });
    if (start < 1) throw std::runtime_error("no dash");
    const int end = firstFrame(s, start, [](const Sample& x) { return x.state != Player::States::Dash; });
    if (end < 0) throw std::runtime_error("the dash did not end");
    return s[static_cast<std::size_t>(end - 1)].feet - s[static_cast<std::size_t>(start - 1)].feet;
}

// Whether the player gets onto a step `tiles` high: jumping beside it while pushing toward it,
// either landing on it or (withLedge) hanging on its corner and climbing with a second jump.
bool reachesStep(int tiles, bool withLedge) {
    const float top = static_cast<float>(tiles + 1) * kTile; // the floor is one tile thick
    const std::string script = withLedge ? "10\n12 right\n30 right jump\n30 right\n1 right jump\n90 right\n"
                                         : "10\n12 right\n30 right jump\n60 right\n";
    bool grabbed = false;
    for (const Sample& x : play(stepOf(tiles), {kPlayer}, script)) {
        grabbed = grabbed || x.state == Player::States::LedgeGrab;
        if (x.onGround && x.feet.y == top) return grabbed == withLedge;
    }
    return false;
}

// Whether climbing a ladder that rises `above` tiles over the top of the floor beside it, then
// holding toward that floor, leaves the player standing on it.
bool ladderReachesFloor(int above) {
    std::vector<std::string> rows(9, "..........");
    for (std::size_t i = 0; i < 3; ++i) rows[8 - i] = "....H#####"; // a step three tiles high
    for (int i = 0; i < above; ++i) rows[5 - static_cast<std::size_t>(i)][4] = 'H';
    rows[8][4] = 'P';
    rows.push_back("##########");
    const float top = 4.0f * kTile; // the floor tile and the three of the step
    for (const Sample& x : play(rows, {{'P', "Player", 'H'}}, "5\n100 up right\n"))
        if (x.onGround && x.feet.y == top) return true;
    return false;
}

int highestStep(bool withLedge) {
    int best = 0;
    for (int t = 1; t <= 6; ++t)
        if (reachesStep(t, withLedge)) best = t;
    return best;
}

std::vector<Row> measure() {
    std::vector<Row> rows;

    {   // Running: the speed over the second second of a run.
        const auto s = play(kFlat, {kPlayer}, "120 right\n");
        rows.push_back(speed("run", "hold left or right", (s[119].feet.x - s[59].feet.x) * 60.0 / 60.0));
        const int top = firstFrame(s, 0, [](const Sample& x) { return x.speed.x >= 90.0f; });
        rows.push_back(frames("reach full run", "from standing", top + 1));
    }
    {   // Jumps from standing: held to the top, or tapped for one frame.
        const Flight held = flightAfter(play(kFlat, {kPlayer}, "5\n60 jump\n"), 5);
        const Flight tapped = flightAfter(play(kFlat, {kPlayer}, "5\n1 jump\n60\n"), 5);
        rows.push_back(length("jump height, held", "jump, held until the top", held.height));
        rows.push_back(length("jump height, tapped", "jump for one frame", tapped.height));
        rows.push_back(frames("time in the air, held jump", "", held.frames));
    }
    {   // Jumps at full run, landing at the take-off height.
        const Flight held = flightAfter(play(kFlat, {kPlayer}, "60 right\n60 right jump\n"), 60);
        const Flight tapped = flightAfter(play(kFlat, {kPlayer}, "60 right\n1 right jump\n60 right\n"), 60);
        rows.push_back(length("jump length at full run, held", "run, then jump held, still running", held.length));
        rows.push_back(length("jump length at full run, tapped", "run, then jump for one frame", tapped.length));
    }
    {   // Walking off an edge: a jump still counts as a ground jump for the grace time.
        const auto walk = play(kEdge, {kPlayer}, "80 right\n");
        const int off = firstFrame(walk, 5, [](const Sample& x) { return !x.onGround; });
        if (off < 0) throw std::runtime_error("the player did not run off the edge");
        int grace = 0;
        for (int k = 1; k <= 20; ++k) {
            const int press = off - 1 + k;
            const auto s = play(kEdge, {kPlayer}, std::to_string(press) + " right\n1 right jump\n20 right\n");
            if (!(s[static_cast<std::size_t>(press)].speed.y > 100.0f)) break;
            grace = k;
        }
        rows.push_back(frames("jump after running off an edge", "jump pressed up to this long after the last frame on the ground", grace));
    }
    {   // Highest step: straight onto it, and with the ledge grab.
        rows.push_back({"highest step, jumping onto it", "jump beside it, holding toward it",
                        tilesText(highestStep(false)), ""});
        rows.push_back({"highest step, with a ledge grab", "then jump again while hanging",
                        tilesText(highestStep(true)), ""});
    }
    {   // Wall jump: rise along the wall, then a second jump press against it near the top.
        const auto s = play(kWall, {kPlayer}, "5 right\n25 right jump\n2 right\n40 jump\n");
        const int at = 32; // the frame of the second press
        if (s[at].speed.x >= 0.0f) throw std::runtime_error("no wall jump");
        const int apex = firstFrame(s, at, [](const Sample& x) { return x.speed.y <= 0.0f; });
        rows.push_back(length("wall jump height", "jump in the air beside a wall, held",
                              highestFeet(s, at, apex + 1) - s[at - 1].feet.y));
        rows.push_back(length("wall jump push-off", "away from the wall, at the top of the rise",
                              std::fabs(s[static_cast<std::size_t>(apex)].feet.x - s[at - 1].feet.x)));
    }
    {   // Dashes: along the ground, and in each direction from the air.
        const Vec2 ground = dashDisplacement(play(kFlat, {kPlayer}, "5\n1 dash\n40\n"));
        rows.push_back(length("dash along the ground", "dash (no direction: where the player faces)", ground.x));
        const Vec2 groundDown = dashDisplacement(play(kFlat, {kPlayer}, "5\n1 right down dash\n40\n"));
        rows.push_back(length("dash down-forward from the ground", "dash with down and a side held", groundDown.x));
        const auto air = [](const char* held) {
            return dashDisplacement(play(kSky, {kPlayer}, std::string("10\n1 dash ") + held + "\n40\n"));
        };
        rows.push_back(length("dash sideways in the air", "dash with a side held", air("right").x));
        rows.push_back(length("dash up", "dash with up held, in the air", air("up").y));
        const Vec2 diagonal = air("up right");
        rows.push_back(length("dash up-forward, across", "dash with up and a side held", diagonal.x));
        rows.push_back(length("dash up-forward, up", "", diagonal.y));
        rows.push_back(length("dash down", "dash with down held, in the air", -air("down").y));
        const Vec2 downDiagonal = air("down right");
        rows.push_back(length("dash down-forward, across", "in the air", downDiagonal.x));
        rows.push_back(length("dash down-forward, down", "", -downDiagonal.y));
        const auto up = play(kSky, {kPlayer}, "10\n1 dash up\n60\n");
        rows.push_back(length("dash up, highest point", "the dash and the coast after it", highestFeet(up, 10, 70) - up[9].feet.y));
    }
    {   // Dash again: the fewest frames from one dash press to the next that dashes.
        int again = 0;
        for (int k = 2; k <= 60 && again == 0; ++k) {
            const auto s = play(kSky, {kPlayer}, "10\n1 dash\n" + std::to_string(k - 1) + "\n1 dash\n5\n");
            if (s[static_cast<std::size_t>(10 + k)].state == Player::States::Dash &&
                s[static_cast<std::size_t>(10 + k - 1)].state != Player::States::Dash)
                again = k;
        }
        rows.push_back(frames("dash again", "from one dash press to the next that dashes", again));
    }
    {   // A falling platform: from the first frame stood on to the first frame falling through it.
        const auto s = play(kCrumble, {kPlayer, {'F', "FallingPlatform"}}, "120\n");
        const int stood = firstFrame(s, 0, [](const Sample& x) { return x.onGround; });
        const int falls = firstFrame(s, stood, [](const Sample& x) { return !x.onGround; });
        if (stood < 0 || falls < 0) throw std::runtime_error("the falling platform did not give way");
        rows.push_back(frames("falling platform gives way", "after anything stands on it", falls - stood));
    }
    {   // Springs: the highest point of the feet above the floor the spring stands on.
        const AsciiObject spring{'S', "Spring"};
        const float floor = kTile;
        const auto plain = play(kSpringDrop, {kPlayer, spring}, "150\n");
        const auto held = play(kSpringDrop, {kPlayer, spring}, "150 jump\n");
        const auto bounce = [&](const std::vector<Sample>& s) {
            const int up = firstFrame(s, 0, [](const Sample& x) { return x.speed.y > 200.0f; });
            if (up < 0) throw std::runtime_error("the spring did not fire");
            return highestFeet(s, up, static_cast<int>(s.size())) - floor;
        };
        rows.push_back(length("spring height", "land on it", bounce(plain)));
        rows.push_back(length("spring height, jump held", "land on it holding jump", bounce(held)));
    }
    {   // Ladder: the climbing speed, and the hop off its top.
        const auto s = play(kLadder, {{'P', "Player", 'H'}}, "5\n120 up\n");
        const int on = firstFrame(s, 5, [](const Sample& x) { return x.state == Player::States::LadderClimb; });
        if (on < 0) throw std::runtime_error("the player did not take the ladder");
        rows.push_back(speed("ladder climb", "press up at the ladder, hold up (or down)", (s[on + 30].feet.y - s[on].feet.y) * 2.0));
        const float ladderTop = 5.0f * kTile;
        const int off = firstFrame(s, on, [](const Sample& x) { return x.state != Player::States::LadderClimb; });
        rows.push_back(length("hop off a ladder's top", "climb past the top: feet above the top rung",
                              highestFeet(s, off, static_cast<int>(s.size())) - ladderTop));
    }
    {   // How far a ladder must rise over the floor it leads to for the climb to end on that floor.
        int need = -1;
        for (int above = 0; above <= 3 && need < 0; ++above)
            if (ladderReachesFloor(above)) need = above;
        rows.push_back({"ladder over the floor it leads to", "climb holding up and toward the floor",
                        need < 0 ? "never" : tilesText(need) + " higher than its top", ""});
    }
    {   // Ledge: the time of the pull-up.
        const auto s = play(stepOf(3), {kPlayer}, "10\n12 right\n30 right jump\n30 right\n1 right jump\n90 right\n");
        const int climb = firstFrame(s, 0, [](const Sample& x) { return x.state == Player::States::LedgeClimb; });
        const int done = firstFrame(s, climb, [](const Sample& x) { return x.state != Player::States::LedgeClimb; });
        if (climb < 0 || done < 0) throw std::runtime_error("no ledge climb");
        rows.push_back(frames("ledge pull-up", "jump while hanging, holding toward the wall", done - climb));
    }
    {   // Moving platform between bumpers: its speed and how close it comes to them.
        float lo = 1e9f, hi = -1e9f, first = 0, last = 0;
        int n = 0;
        play(kTrack, {kPlayer, {'M', "MovingPlatform"}}, "600\n", [&](content::Level& level) {
            const MovingPlatform* m = level.scene->findFirst<MovingPlatform>();
            const float x = m->gameObject().position().x;
            if (n == 0) first = x;
            if (n == 60) last = x;
            ++n;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        });
        rows.push_back(speed("moving platform", "default Speed (30, 0)", last - first));
        // The bumpers' inner faces are at x = 16 and 144; the platform is 32 wide.
        rows.push_back(length("gap left at a bumper", "the platform turns this far from the bumper's face",
                              std::min(lo - 16.0f - 16.0f, 144.0f - (hi + 16.0f))));
    }
    {   // Falling: the top fall speed.
        const auto s = play(kSky, {kPlayer}, "60\n");
        rows.push_back(speed("fall speed, at most", "", -s[59].speed.y));
    }
    return rows;
}

std::string table(const std::vector<Row>& rows) {
    std::string out = "| move | how | reach | in tiles |\n| --- | --- | --- | --- |\n";
    for (const Row& r : rows) out += "| " + r.move + " | " + r.how + " | " + r.value + " | " + r.tiles + " |\n";
    return out;
}

const std::string kBegin = "<!-- reach table: written by tests/levels/DesignerGuideTest.cpp -->\n";
const std::string kEnd = "<!-- end of reach table -->\n";

TEST(DesignerGuide, ReachTableMatchesTheGame) {
    const std::string measured = table(measure());
    const std::filesystem::path guide = repoLevels().parent_path() / "docs" / "designing-levels.md";
    std::string text = readFile(guide);
    const std::size_t begin = text.find(kBegin);
    const std::size_t end = text.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << guide << " has no reach table";
    ASSERT_NE(end, std::string::npos) << guide << " has no end of the reach table";
    const std::size_t from = begin + kBegin.size();
    const std::string written = text.substr(from, end - from);
    if (written == measured) return;
    if (std::getenv("LEDGE_UPDATE_GUIDE")) {
        text.replace(from, end - from, measured);
        std::ofstream(guide, std::ios::binary) << text;
        return;
    }
    ADD_FAILURE() << guide << ": the reach table differs from the game; run the test with "
                  << "LEDGE_UPDATE_GUIDE=1 to write it. Measured:\n" << measured;
}


// The guide and the trace README say: world y = map height - Tiled y, and the player's position
// stands 9 units above its feet.
TEST(DesignerGuide, PlayerPositionIsNineAboveTheFeet) {
    content::Level level = loadAsciiMap(kFlat, {kPlayer});
    const host::InputScript none = host::parseInputScript("10\n", "guide");
    host::Session session(*level.scene, none);
    for (int i = 0; i < 10; ++i) session.step();
    ASSERT_NE(session.player(), nullptr);
    // The floor is the bottom row: its top is one tile up in world units, (7 - 6) tiles down in Tiled.
    const float floorTop = level.worldSize.y - 6.0f * kTile;
    EXPECT_EQ(session.player()->gameObject().position().y, floorTop + 9.0f);
    EXPECT_TRUE(session.player()->onGround);
}

} // namespace
} // namespace ledge::test
