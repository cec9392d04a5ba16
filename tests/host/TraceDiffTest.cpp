/*
 * Compares two recorded runs frame by frame, each frame being one line of JSON. A TraceDiff is fed
 * one line from each side per add call, with a null pointer for a side that has ended, and add
 * answers whether the pair differs. Neighbouring frames that differ in the same way are gathered
 * into ranges and handed to the onRange callback, so the callback is set before the first add and
 * finish is called after the last. The first difference also gets a report with the frames leading
 * up to it.
 */
#include "host/TraceDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledge::host {
namespace {

// Only x, state and enemies can be varied; log stays empty. The enemies text goes in unquoted
// because it is itself JSON. A result over 255 characters would be cut short and no longer parse,
// so keep the arguments small.
std::string frameLine(int frame, float x, const char* state = "Normal", const char* enemies = "[]") {
    char text[256];
    std::snprintf(text, sizeof text, R"({"frame":%d,"x":%g,"state":"%s","enemies":%s,"log":[]})", frame,
                  static_cast<double>(x), state, enemies);
    return text;
}

TEST(TraceDiff, NamesEveryDifferingLeafByItsPath) {
    struct Case {
        const char* a;
        const char* b;
        std::vector<FieldDifference> expected;
    };
    // A leaf missing on one side is given as empty text, which keeps it apart from a JSON null,
    // given as "null". An empty array is a leaf of its own, so going from [] to one entry gives
    // two differences: log vanishes and log[0] appears. The order of keys does not matter.
    const Case cases[] = {
        {R"({"x":1,"y":2})", R"({"x":1,"y":2})", {}},
        {R"({"x":1,"y":2})", R"({"x":1.5,"y":2})", {{"x", "1", "1.5"}}},
        {R"({"enemies":[{"x":1},{"x":2,"state":"Normal"}]})", R"({"enemies":[{"x":1},{"x":2,"state":"Death"}]})",
         {{"enemies[1].state", "\"Normal\"", "\"Death\""}}},
        {R"({"log":[]})", R"({"log":["Player Dead"]})", {{"log", "[]", ""}, {"log[0]", "", "\"Player Dead\""}}},
        {R"({"health":3,"x":0})", R"({"x":0,"health":null})", {{"health", "3", "null"}}},
        {R"({"x":0})", R"({"x":0,"extra":true})", {{"extra", "", "true"}}},
    };
    for (const Case& c : cases) {
        const std::vector<FieldDifference> got = compareTraceLines(c.a, c.b, "a", "b");
        // This has to be an ASSERT, because the loop indexes expected by the size of the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.a << " / " << c.b;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].path, c.expected[i].path);
            EXPECT_EQ(got[i].a, c.expected[i].a) << got[i].path;
            EXPECT_EQ(got[i].b, c.expected[i].b) << got[i].path;
        }
    }
}

TEST(TraceDiff, ReportsTheFirstDifferenceWithTheFramesBefore) {
    // The 2 is how many frames before the first difference the report shows, here frames 3 and 4.
    TraceDiff diff("old.jsonl", "new.jsonl", 2);
    std::vector<TraceDiff::Range> ranges;
    diff.onRange([&](const TraceDiff::Range& r) { ranges.push_back(r); });
    for (int f = 0; f < 10; ++f) {
        const std::string a = frameLine(f, static_cast<float>(f));
        // x differs at frames 5 and 6 and state at 8. Frame 7 is equal and splits them, giving the
        // ranges 5-6 and 8.
        const std::string b = frameLine(f, f >= 5 && f <= 6 ? 99.f : static_cast<float>(f), f == 8 ? "Dash" : "Normal");
        EXPECT_EQ(diff.add(&a, &b), f == 5 || f == 6 || f == 8) << f;
    }
    diff.finish();
    EXPECT_EQ(diff.firstDifferentFrame(), 5);
    // The earlier frames list only x, the field that differs at frame 5, and leave out the others.
    EXPECT_EQ(diff.firstReport(), "first difference at frame 5\n"
                                  "  field  old.jsonl  new.jsonl\n"
                                  "  x      5          99\n"
                                  "the frames before (the same on both sides):\n"
                                  "  frame 3: x 3\n"
                                  "  frame 4: x 4\n");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(TraceDiff::rangeLine(ranges[0]), "frames 5-6: x\n");
    EXPECT_EQ(TraceDiff::rangeLine(ranges[1]), "frame 8: state\n");
}

TEST(TraceDiff, ATraceThatEndsEarlyDiffersWhereItEnds) {
    TraceDiff diff("a", "b");
    std::vector<TraceDiff::Range> ranges;
    diff.onRange([&](const TraceDiff::Range& r) { ranges.push_back(r); });
    const std::string one = frameLine(0, 1.f);
    const std::string two = frameLine(1, 2.f, "Normal", R"([{"x":3}])");
    const std::string twoB = frameLine(1, 2.f, "Normal", R"([{"x":4}])");
    EXPECT_FALSE(diff.add(&one, &one));
    EXPECT_TRUE(diff.add(&two, &twoB));
    EXPECT_TRUE(diff.add(&two, nullptr));
    // Frames are counted by add calls, not read from the JSON: this line still says frame 1 but is
    // reported as frame 3.
    EXPECT_TRUE(diff.add(&two, nullptr));
    // The run of frames 2-3 is still open here, as no later pair has ended it; finish is what
    // hands it to the callback.
    diff.finish();
    EXPECT_EQ(diff.firstDifferentFrame(), 1);
    ASSERT_EQ(ranges.size(), 2u) << "a run breaks where one side ends";
    EXPECT_EQ(TraceDiff::rangeLine(ranges[0]), "frame 1: enemies[0].x\n");
    EXPECT_EQ(TraceDiff::rangeLine(ranges[1]), "frames 2-3: (whole frame)\n");

    TraceDiff shorter("a", "b");
    EXPECT_TRUE(shorter.add(nullptr, &one));
    EXPECT_EQ(shorter.firstReport(), "first difference at frame 0\n  a ends after 0 frames; b goes on\n");
}

TEST(TraceDiff, LinesThatAreNotTracesNameTheSideAndTheLine) {
    struct Case {
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"not json", "a:1: not valid JSON"},
        {"[1,2]", "a:1: not a JSON object"},
        {"", "a:1: not valid JSON"},
        {std::string(40, '[') + std::string(40, ']'), "a:1: nested more than 32 deep"},
    };
    for (const Case& c : cases) {
        // A new TraceDiff for each case makes the bad line its first, hence the "a:1" in each
        // message.
        TraceDiff diff("a", "b");
        const std::string good = frameLine(0, 0.f);
        try {
            diff.add(&c.line, &good);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const TraceFormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        TraceDiff same("a", "b");
        EXPECT_THROW(same.add(&c.line, &c.line), TraceFormatError) << "equal bytes must still be a trace";
    }
}

} // namespace
} // namespace ledge::host
