#pragma once
// A level being played: the loaded level, its renderer and the live run that steps it.
#include "LevelSource.h"
#include "content/Level.h"
#include "host/LiveRun.h"
#include "render/SceneRenderer.h"

#include <cstdint>
#include <memory>

namespace ledge::play {

class PlayedLevel {
  public:
    // Loads and prepares the level; throws with a message naming the file on any failure.
    PlayedLevel(const LevelSource& source, std::uint64_t seed);
    PlayedLevel(const PlayedLevel&) = delete;
    PlayedLevel& operator=(const PlayedLevel&) = delete;

    const LevelSource& source() const { return source_; }
    const content::Level& level() const { return level_; }
    content::Level& level() { return level_; }
    Scene& scene() { return *level_.scene; }
    host::LiveRun& run() { return run_; }
    void render(render::Framebuffer& out, bool debug) { renderer_.render(out, render::SceneRenderOptions{debug}); }
    // World position of the view's centre in the frame last drawn.
    Vec2 viewCentre() const { return renderer_.viewCentre(); }

  private:
    LevelSource source_;
    content::Level level_;
    render::SceneRenderer renderer_; // reads level_
    host::LiveRun run_;              // steps level_.scene
};

} // namespace ledge::play
