// One 320 x 180 frame of a demo level drawn by the scene renderer: the background, the backdrop,
// the tile layers, every sprite in view and the hearts. The camera moves along the level between
// frames, so the figure is a mean over the level's views rather than one lucky spot.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "content/Level.h"
#include "presentation/PixelCameraController.h"
#include "render/SceneRenderer.h"

namespace ledge::bench {
namespace {

void RenderFrame(benchmark::State& state, const char* name) {
    content::Level level = std::string(name) == "stress"
                               ? content::loadLevelFile(LEDGE_SOURCE_DIR "/levels/stress.tmx")
                               : content::loadBuiltinLevel(name);
    for (int i = 0; i < 60; ++i) level.scene->step(); // everything created and settled
    PixelCameraController* camera = PixelCameraController::instance(*level.scene);
    if (!camera) {
        state.SkipWithError("the level has no camera");
        return;
    }
    render::SceneRenderer renderer(level);
    render::Framebuffer frame;
    renderer.render(frame); // decode every picture in use before timing
    const float width = level.worldSize.x, height = level.worldSize.y;
    int step = 0;
    for (auto _ : state) {
        // 97 stops across the level, a quarter of the way up (where the ground and actors are).
        const float x = 160.0f + (width - 320.0f) * static_cast<float>(step % 97) / 96.0f;
        camera->gameObject().setPosition(Vec2{x, 90.0f + (height - 180.0f) * 0.25f});
        ++step;
        renderer.render(frame);
        benchmark::DoNotOptimize(frame.pixel(0, 0));
    }
}

BENCHMARK_CAPTURE(RenderFrame, tour, "tour")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderFrame, stress, "stress")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ledge::bench
