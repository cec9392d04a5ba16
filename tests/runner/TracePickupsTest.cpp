// The trace's optional pickups list: off, the lines are the plain trace byte for byte; on, each
// line carries the pickups, checkpoints, doors and springs, and the tour's demo uses them up.
#include "RunnerFixtures.h"

#include "content/Level.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace ledge::runner_test {
namespace {

TEST(TracePickups, AddOnlyTheirListToThePlainTrace) {
    content::Level plainLevel = content::loadBuiltinLevel("tour");
    content::Level withLevel = content::loadBuiltinLevel("tour");
    const host::InputScript script = host::parseInputScript(content::builtinDemoScript("tour"), "tour.demo.txt");
    host::Session plainRun(*plainLevel.scene, script);
    host::Session withRun(*withLevel.scene, script);
    host::TraceWriter plain(*plainLevel.scene);
    host::TraceOptions pickups;
    pickups.pickups = true;
    host::TraceWriter with(*withLevel.scene, pickups);

    std::map<std::string, int> usedAt; // type + name -> first frame it was no longer available
    bool doorSeen = false;
    for (std::int64_t frame = 0; frame < script.frameCount(); ++frame) {
        plainRun.step();
        withRun.step();
        std::string a, b;
        plain.appendFrame(a);
        with.appendFrame(b);
        const std::size_t at = b.find(",\"pickups\":[");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = b.find("],\"log\":", at);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(b.substr(0, at) + b.substr(end + 1), a) << "frame " << frame;

        const nlohmann::json line = nlohmann::json::parse(b);
        for (const auto& p : line["pickups"]) {
            const std::string key = p["type"].get<std::string>() + " " + p["name"].get<std::string>();
            doorSeen = doorSeen || p["type"] == "Door";
            if (!p["available"].get<bool>() && !usedAt.count(key)) usedAt[key] = static_cast<int>(frame);
        }
    }
    EXPECT_TRUE(doorSeen);
    bool checkpoint = false, door = false;
    for (const auto& [key, frame] : usedAt) {
        checkpoint = checkpoint || key.rfind("Checkpoint", 0) == 0;
        door = door || key.rfind("Door", 0) == 0;
    }
    EXPECT_TRUE(checkpoint) << "the demo takes checkpoints";
    EXPECT_TRUE(door) << "the demo reaches the door";
}

} // namespace
} // namespace ledge::runner_test
