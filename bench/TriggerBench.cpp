// A trigger-heavy frame: 1,000 walkers through a few hundred trigger areas placed on their paths,
// so the frame's trigger-contact phase has real work.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocCounter.h"
#include "FrameCounters.h"
#include "TouchCounter.h"
#include "WalkersScene.h"
#include "level/CollisionLayers.h"

namespace ledge::bench {
namespace {

void TriggerFrame(benchmark::State& state) {
    const int count = 1000;
    const int triggers = static_cast<int>(state.range(0));
    const WalkersFiles& files = walkersFiles();
    double frames = 0, allocations = 0;
    std::uint64_t contacts = 0;
    for (auto _ : state) {
        // Pausing keeps scene building, warm-up and teardown off the clock; only the kTimedFrames
        // loop is measured. Each iteration starts from a new scene, so none inherits state from
        // the last.
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        buildWalkersLevel(*scene, files);
        std::vector<Walker*> walkers = addWalkers(*scene, files, count);
        for (int i = 0; i < kWarmUpFrames; ++i) scene->step();
        // Once the walkers have landed, put a trigger area where every third one stands.
        std::vector<TouchCounter*> counters;
        for (int i = 0; i < triggers; ++i) {
            // Steps through the walkers by three: 300 areas use indices 0, 3 and so on to 897, all
            // different. With more than 334 areas the index wraps, 334 * 3 % 1000 = 2, which keeps
            // it in range.
            Vec3 p = walkers[static_cast<std::size_t>(i * 3 % count)]->gameObject().position();
            GameObject& o = scene->createObject("trigger");
            o.layer = Layer::Trigger;
            o.setPosition(Vec2{p.x, p.y});
            auto& box = o.addComponent<BoxCollider>();
            box.size = {24.0f, 24.0f};
            box.isTrigger = true;
            counters.push_back(&o.addComponent<TouchCounter>());
        }
        scene->runCreation();
        for (int i = 0; i < kWarmUpFrames; ++i) scene->step();
        // Read after the set-up, so the difference taken below covers the timed frames alone and
        // not the building of walkers and areas.
        const std::uint64_t before = allocationCount();
        state.ResumeTiming();
        for (int i = 0; i < kTimedFrames; ++i) scene->step();
        state.PauseTiming();
        allocations += static_cast<double>(allocationCount() - before);
        frames += kTimedFrames;
        for (const TouchCounter* c : counters) contacts += c->entered + c->stayed;
        scene.reset();
        state.ResumeTiming();
    }
    // One iteration adds 600 frames, so with 1000 walkers the per-character time is spread over
    // 600,000 walker steps.
    reportFrames(state, frames, count, allocations);
    state.counters["contacts_per_frame"] =
        benchmark::Counter(frames > 0 ? static_cast<double>(contacts) / frames : 0.0);
}
BENCHMARK(TriggerFrame)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ledge::bench
