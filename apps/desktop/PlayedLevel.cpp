/*
 * Loads a level and refuses one without a scene before the renderer and the run are built, since
 * building the run dereferences the scene pointer.
 */
#include "PlayedLevel.h"

#include <stdexcept>

namespace ledge::play {
namespace {

content::Level checked(content::Level level, const LevelSource& source) {
    if (!level.scene) throw std::runtime_error(source.describe() + ": the level has no scene");
    return level;
}

} // namespace

PlayedLevel::PlayedLevel(const LevelSource& source, std::uint64_t seed)
    : source_(source), level_(checked(loadLevel(source, seed), source)), renderer_(level_),
      run_(*level_.scene) {}

} // namespace ledge::play
