#pragma once
// Small levels built in code for the runner tests: an ASCII room drawn by a one-tileset map, a
// player made like a level makes it, and builders for the other things a trace lists.
#include "content/Level.h"
#include "render/Image.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ledge {
class FallingPlatform;
class MovingPlatform;
class PixelCameraController;
class WormEnemy;
} // namespace ledge

namespace ledge::runner_test {

// A level built from ASCII rows ('#' solid, '=' one-way, 'P' the player's feet). With a tileset,
// the solid cells are also a tile layer drawing tile 0 of the 2-tile tileset "tiles".
struct TestLevel {
    content::Level level;
    test::AsciiLevel ascii;
    std::unique_ptr<test::PlayerScenario> player;

    Scene& scene() { return *level.scene; }
};

struct TestLevelOptions {
    bool tileset = false;
    bool player = true;
};

TestLevel makeTestLevel(const std::vector<std::string>& rows, const TestLevelOptions& options = {});

// The 2-tile tileset picture: 16 x 16 tiles side by side, each with a different colour and a
// marker pixel in its top-left corner so flips show.
render::Image tilesetPicture();
inline constexpr render::Color kTile0{200, 100, 50, 255};
inline constexpr render::Color kTile1{50, 100, 200, 255};
inline constexpr render::Color kTileMarker{255, 255, 0, 255};

// The bytes of `image` as a PNG file.
std::string pngBytes(const render::Image& image);

// Things the trace lists, on the ASCII levels' layer sets.
WormEnemy& addWorm(Scene& scene, Vec2 feet, int maxHealth = 2);
MovingPlatform& addMovingPlatform(Scene& scene, Vec2 center, Vec2 size, Vec2 speed);
FallingPlatform& addFallingPlatform(Scene& scene, Vec2 center, Vec2 size);
PixelCameraController& addCamera(Scene& scene, Vec2 position);

// Allocations through the global operator new since the program started (counted by this test
// program's replacement of the operator).
std::uint64_t allocationCount();

using ScratchDir = test::ScratchFolder;
using test::readFile;
using test::writeFile;

} // namespace ledge::runner_test
