// The walkers scene frame: N characters walking back and forth through the tile level, driven by
// the real frame (Scene::step), 60 warm-up frames then 600 timed frames per iteration.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocCounter.h"
#include "FrameCounters.h"
#include "WalkersScene.h"

namespace ledge::bench {
namespace {

void WalkersFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const WalkersFiles& files = walkersFiles();
    double frames = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        buildWalkersLevel(*scene, files);
        addWalkers(*scene, files, count);
        for (int i = 0; i < kWarmUpFrames; ++i) scene->step();
        const std::uint64_t before = allocationCount();
        state.ResumeTiming();
        for (int i = 0; i < kTimedFrames; ++i) scene->step();
        state.PauseTiming();
        allocations += static_cast<double>(allocationCount() - before);
        frames += kTimedFrames;
        scene.reset();
        state.ResumeTiming();
    }
    reportFrames(state, frames, count, allocations);
}
BENCHMARK(WalkersFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ledge::bench
