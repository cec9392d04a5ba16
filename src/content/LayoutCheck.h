#pragma once
// Layout mistakes a map can make while loading cleanly, found on the built level before its first
// frame (each a warning naming the object and where it is in the map):
// - a player, enemy, push block or pickup whose box starts inside a solid (the player then dies at
//   once and again after every respawn there);
// - a moving platform or block with no bumper on its path within the map, ahead or behind, along
//   an axis it moves on (it would travel for ever);
// - a wall crawler whose crawl round the solid it sits on leads off the map;
// - a door or checkpoint with no ground under it within the player's height and a held jump.
#include <string>
#include <vector>

#include "content/Level.h"
#include "content/LevelCheck.h"

namespace ledge::content {

// Appends one warning per mistake to `problems`, in the order the map placed the objects; `file`
// names the map in them.
void checkLayout(const Level& level, const std::string& file, std::vector<LevelProblem>& problems);

} // namespace ledge::content
