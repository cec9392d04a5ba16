// The benchmark program. Besides the usual benchmark flags it takes
//   --walkers-hash=N,FRAMES   run N walkers for FRAMES frames and print a hash of their state,
// to check that a change to the engine leaves the movement bit for bit the same.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "WalkersScene.h"

namespace {

int printWalkersHash(const char* arg) {
    int count = 0, frames = 0;
    if (std::sscanf(arg, "%d,%d", &count, &frames) != 2 || count < 0 || frames < 0) {
        std::fprintf(stderr, "--walkers-hash wants N,FRAMES\n");
        return 2;
    }
    using namespace ledge::bench;
    ledge::Scene scene;
    buildWalkersLevel(scene, walkersFiles());
    std::vector<Walker*> walkers = addWalkers(scene, walkersFiles(), count);
    for (int i = 0; i < frames; ++i) scene.step();
    int resting = 0, left = 0;
    for (const Walker* w : walkers) {
        resting += w->Speed.y == 0.0f;
        left += w->direction < 0;
    }
    std::printf("%016" PRIx64 "\n", walkersHash(walkers));
    std::fprintf(stderr, "%d walkers after %d frames: %d at rest on the ground, %d walking left\n", count,
                 frames, resting, left);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* flag = "--walkers-hash=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return printWalkersHash(argv[i] + std::strlen(flag));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
