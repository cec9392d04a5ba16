#pragma once
// The walkers scene: a tile level and up to 10,000 characters that walk back and forth through it,
// read from the shared scene files at run time. The files measure y downward from the top-left
// corner; the scene turns that into our y-up world with the level's bottom-left corner at (0, 0).
#include <cstdint>
#include <string>
#include <vector>

#include "Walker.h"
#include "platform/Collider.h"
#include "platform/Scene.h"

namespace ledge::bench {

struct WalkerSpawn {
    float x = 0, y = 0; // centre of the 8 × 12 box, in the files' y-down pixels
    int direction = 1;
};

struct WalkersFiles {
    std::vector<std::string> rows; // first row is the top of the level
    std::vector<WalkerSpawn> spawns;
    int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    int height() const { return static_cast<int>(rows.size()); }
};

inline constexpr float kWalkerTile = 16.0f;
inline constexpr float kWalkerWidth = 8.0f;
inline constexpr float kWalkerHeight = 12.0f;

// The scene files, read once; a missing or malformed file ends the program with a message.
const WalkersFiles& walkersFiles();

// The level as one tilemap collider on the solid layer.
TilemapCollider& buildWalkersLevel(Scene& scene, const WalkersFiles& files);
// The first `count` characters of the spawn list (creation runs at once).
std::vector<Walker*> addWalkers(Scene& scene, const WalkersFiles& files, int count);

// Bits of every walker's position, speed, remainder and direction, for comparing runs exactly.
std::uint64_t walkersHash(const std::vector<Walker*>& walkers);

} // namespace ledge::bench
