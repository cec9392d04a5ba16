// CheckColAtPlace against the walkers level's tilemap, answering true (the ground one unit below)
// and false (open air), alone and with 10,000 other characters' boxes in the collision world.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "WalkersScene.h"
#include "level/CollisionLayers.h"

namespace ledge::bench {
namespace {

// The first tile column from the left with open air above solid ground; returns the ground's top.
float groundTop(const WalkersFiles& files, int& column) {
    for (column = 1; column < files.width(); ++column)
        for (int r = files.height() - 1; r > 0; --r)
            if (files.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)] == '#' &&
                files.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(column)] == '.')
                return kWalkerTile * static_cast<float>(files.height() - r);
    std::fprintf(stderr, "walkers-level.txt: no ground to stand on\n");
    std::exit(2);
}

void CheckColAtPlace(benchmark::State& state, Vec2 offset, bool expected) {
    const WalkersFiles& files = walkersFiles();
    Scene scene;
    buildWalkersLevel(scene, files);
    if (state.range(0) > 0) addWalkers(scene, files, static_cast<int>(state.range(0)));
    int column = 0;
    const float top = groundTop(files, column);
    GameObject& o = scene.createObject("prober");
    o.setPosition(
        Vec2{kWalkerTile * static_cast<float>(column) + kWalkerTile * 0.5f, top + kWalkerHeight * 0.5f});
    o.addComponent<BoxCollider>().size = {kWalkerWidth, kWalkerHeight};
    Actor& actor = o.addComponent<Actor>();
    scene.runCreation();
    const LayerMask solid = layerBit(Layer::Solid);
    if (actor.CheckColAtPlace(offset, solid) != expected) {
        state.SkipWithError("the probe does not answer as the scene says");
        return;
    }
    for (auto _ : state) {
        bool hit = actor.CheckColAtPlace(offset, solid);
        benchmark::DoNotOptimize(hit);
    }
}

void CheckColAtPlaceHit(benchmark::State& state) { CheckColAtPlace(state, {0.0f, -1.0f}, true); }
void CheckColAtPlaceMiss(benchmark::State& state) { CheckColAtPlace(state, {0.0f, 0.0f}, false); }
BENCHMARK(CheckColAtPlaceHit)->Arg(0)->Arg(10000);
BENCHMARK(CheckColAtPlaceMiss)->Arg(0)->Arg(10000);

} // namespace
} // namespace ledge::bench
