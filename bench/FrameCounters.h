#pragma once
// Counters shared by the frame benchmarks.
#include <benchmark/benchmark.h>

namespace ledge::bench {

inline constexpr int kWarmUpFrames = 60;
inline constexpr int kTimedFrames = 600;

// frame and actor_frame are times (seconds per frame, per character per frame); allocs_per_frame
// counts heap allocations in the timed frames.
inline void reportFrames(benchmark::State& state, double frames, double actors, double allocations) {
    using benchmark::Counter;
    state.counters["frame"] = Counter(frames, Counter::kIsRate | Counter::kInvert);
    state.counters["actor_frame"] = Counter(frames * actors, Counter::kIsRate | Counter::kInvert);
    state.counters["allocs_per_frame"] = Counter(frames > 0 ? allocations / frames : 0.0);
}

} // namespace ledge::bench
