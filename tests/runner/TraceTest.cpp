/*
 * Checks the JSON lines that host::TraceWriter appends to a string, from the float and string
 * helpers up to whole frames. The scene tests build a room from text, create the writer, then
 * alternate one scene step with one appendFrame, so a line holds the frame that has just run.
 * Lines are parsed back with an order-keeping JSON type, or compared as raw text where the exact
 * characters matter.
 */
#include "RunnerFixtures.h"

#include "host/Trace.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingPlatform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <sstream>

namespace ledge::runner_test {
namespace {

using Json = nlohmann::ordered_json;

// The keys come out in the order they were written because Json is ordered_json; plain
// nlohmann::json would sort them and hide a swapped field.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Writes a line to the log in one chosen frame.
class LogAtFrame : public Component {
  public:
    LEDGE_COMPONENT(LogAtFrame)
    std::uint64_t frame = 0;
    std::string text;
    // During a step scene().frame() is still the number of the frame being run, so frame = 2 makes
    // the third step write the line.
    void frameStep(float) override {
        if (scene().frame() == frame) log(text);
    }
};

// 20 by 6 tiles. P is in column 3 and W in column 15 of the second row from the bottom, so with
// 16-unit tiles their feet are at (56, 16) and (248, 16), on the floor's top edge.
const std::vector<std::string> kRoom = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..P...........W...#",
    "####################",
};

TEST(TraceNumbersTest, ShortestFormThatReadsBackToTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // Covers the edges of float: signed zero, 2^24, the smallest subnormal and the largest finite
    // value. JSON has no NaN or infinity, so those become null.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        host::appendJsonNumber(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
        // null cannot be read back as a number. Since 0 == -0, the comparison below would miss a
        // lost sign; the text check above catches it.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtof(out.c_str(), nullptr), c.value) << out;
        }
    }
}

TEST(TraceNumbersTest, StringsAreEscaped) {
    std::string out;
    host::appendJsonString(out, "a\"b\\c\nd\te\x01");
    EXPECT_EQ(out, R"("a\"b\\c\nd\te\u0001")");
    EXPECT_EQ(Json::parse(out).get<std::string>(), "a\"b\\c\nd\te\x01");
}

TEST(TraceTest, OneObjectPerFrameWithTheFieldsInAFixedOrder) {
    TestLevel t = makeTestLevel(kRoom);
    addWorm(t.scene(), t.ascii.feet('W'), 2);
    addMovingPlatform(t.scene(), {150.0f, 60.0f}, {32.0f, 8.0f}, {30.0f, 0.0f});
    addFallingPlatform(t.scene(), {100.0f, 60.0f}, {32.0f, 8.0f});

    host::TraceWriter writer(t.scene());
    std::string text;
    for (int i = 0; i < 3; ++i) {
        t.scene().step();
        writer.appendFrame(text);
    }
    std::istringstream lines(text);
    std::string line;
    int frame = 0;
    while (std::getline(lines, line)) {
        const Json j = Json::parse(line);
        EXPECT_EQ(keysOf(j), (std::vector<std::string>{"frame", "x", "y", "speedX", "speedY", "state", "facing",
                                                       "onGround", "health", "enemies", "solids", "log"}));
        EXPECT_EQ(j["frame"], frame);
        EXPECT_EQ(j["state"], "Normal");
        EXPECT_EQ(j["health"], 3);
        EXPECT_TRUE(j["onGround"].is_boolean());
        // ASSERT stops the test here, because indexing element 0 of an empty const array is
        // undefined.
        ASSERT_EQ(j["enemies"].size(), 1u);
        const Json& worm = j["enemies"][0];
        EXPECT_EQ(keysOf(worm), (std::vector<std::string>{"type", "name", "x", "y", "state", "facing", "health"}));
        EXPECT_EQ(worm["type"], "WormEnemy");
        EXPECT_EQ(worm["name"], "worm");
        EXPECT_EQ(worm["health"], 2);
        ASSERT_EQ(j["solids"].size(), 2u);
        const Json& lift = j["solids"][0];
        EXPECT_EQ(keysOf(lift),
                  (std::vector<std::string>{"type", "name", "x", "y", "speedX", "speedY", "state", "health"}));
        EXPECT_EQ(lift["type"], "MovingPlatform");
        EXPECT_EQ(lift["speedX"], 30);
        // A solid without a state or health still has both keys, with null as the value.
        EXPECT_TRUE(lift["state"].is_null());
        EXPECT_TRUE(lift["health"].is_null());
        EXPECT_EQ(j["solids"][1]["type"], "FallingPlatform");
        EXPECT_EQ(j["solids"][1]["state"], "Waiting");
        ++frame;
    }
    EXPECT_EQ(frame, 3);
    // The player's numbers are the exact floats of its object and speed.
    const Vec3 p = t.player->object.position();
    std::string expected;
    host::appendJsonNumber(expected, p.x);
    std::string head = "{\"frame\":2,\"x\":";
    head += expected;
    // The comma closes the number: without it an expected 56 would also match 56.25.
    head += ',';
    EXPECT_NE(text.find(head), std::string::npos);
}

TEST(TraceTest, LogLinesLandInTheFrameThatWroteThem) {
    TestLevel t = makeTestLevel(kRoom);
    t.scene().writeLog("loaded"); // written while the level was built: goes into frame 0
    GameObject& o = t.scene().createObject("logger");
    LogAtFrame& logger = o.addComponent<LogAtFrame>();
    logger.frame = 2;
    logger.text = "two \"quoted\"";
    t.scene().runCreation();

    host::TraceWriter writer(t.scene());
    std::vector<Json> frames;
    for (int i = 0; i < 4; ++i) {
        t.scene().step();
        // The string must be fresh in each round: appendFrame adds to what is there, and two
        // objects in one string would not parse.
        std::string line;
        writer.appendFrame(line);
        frames.push_back(Json::parse(line));
    }
    EXPECT_EQ(frames[0]["log"], Json::parse(R"(["loaded"])"));
    // An empty list here shows that "loaded" is reported once and not carried into later frames.
    EXPECT_TRUE(frames[1]["log"].empty());
    EXPECT_EQ(frames[2]["log"], Json::parse(R"(["two \"quoted\""])"));
    EXPECT_TRUE(frames[3]["log"].empty());
}

TEST(TraceTest, WithoutAPlayerItsFieldsAreNull) {
    TestLevel t = makeTestLevel(kRoom, {.player = false});
    host::TraceWriter writer(t.scene());
    t.scene().step();
    std::string line;
    writer.appendFrame(line);
    EXPECT_EQ(line, "{\"frame\":0,\"x\":null,\"y\":null,\"speedX\":null,\"speedY\":null,\"state\":null,"
                    "\"facing\":null,\"onGround\":null,\"health\":null,\"enemies\":[],\"solids\":[],\"log\":[]}\n");
}

// The falling platform has no state field: the trace names its phases from the trigger and the collider.
TEST(TraceTest, FallingPlatformGoesFromWaitingToTriggeredToFallen) {
    const std::vector<std::string> rows = {
        "##########",
        "#........#",
        "#........#",
        "#...P....#",
        "#........#",
        "#........#",
        "#........#",
        "##########",
    };
    TestLevel t = makeTestLevel(rows);
    // A tile below the player's feet, in the empty middle of the room: it falls onto it.
    const Vec2 feet = t.ascii.feet('P');
    // P is in column 4, four rows above the bottom one, so its feet are at (72, 64). Taking off 16
    // for the gap and 4 for half the platform's height gives a centre at y = 44 and a top edge at
    // 48.
    addFallingPlatform(t.scene(), {feet.x, feet.y - 16.0f - 4.0f}, {32.0f, 8.0f});

    host::TraceWriter writer(t.scene());
    std::vector<std::string> states;
    std::vector<int> since;
    for (int i = 0; i < 120; ++i) {
        t.scene().step();
        std::string line;
        writer.appendFrame(line);
        const Json j = Json::parse(line);
        const std::string state = j["solids"][0]["state"];
        // Only changes are kept, so since[k] is the first frame in which states[k] was seen.
        if (states.empty() || states.back() != state) {
            states.push_back(state);
            since.push_back(i);
        }
    }
    // Must stop the test on a mismatch, since the next check indexes since[1] and since[2].
    ASSERT_EQ(states, (std::vector<std::string>{"Waiting", "Triggered", "Fallen"}));
    // The collider goes timeBeforeFalling (0.5 s, 30 frames) after the trigger.
    EXPECT_EQ(since[2] - since[1], 30);
}

} // namespace
} // namespace ledge::runner_test
