#pragma once
// Soak runs: a level played for a long time by a restless random player, with the scene's health
// checked after every frame. A violation stops the run at that frame, so the input script up to it
// replays the fault with `ledge run`.
//
// Checked after every frame:
//   - every object's position and every speed and movement remainder is finite;
//   - no object leaks: objects other than particles and projectiles never outnumber the level's own,
//     and at most `maxCopies` particles and projectiles live at once;
//   - the player is not inside a solid, except for the one frame before its crush test fires (a
//     solid that shoves it in moves after the player's late step) and while it glides back to respawn;
//   - every state machine is in one of its enumeration's states;
//   - the player stays within the level's bounds (when given) grown by `outsideMargin`: one that
//     falls out of the level falls for ever and never comes back;
//   - after warm-up the heap neither passes its warm-up peak by more than `heapSlackBytes` nor
//     raises its resting level (the lowest level in a window of `heapWindowFrames`) by more than
//     `restingSlackBytes` (needs `heapUsage`).
#include "host/InputScript.h"
#include "platform/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ledge {
class Scene;
}

namespace ledge::host {

// What the process has allocated through operator new and not yet freed.
struct HeapUsage {
    std::int64_t bytes = 0;
    std::int64_t blocks = 0;
    std::int64_t allocations = 0; // every allocation since the start, freed or not
};

struct SoakOptions {
    std::int64_t frames = 1'000'000;
    std::int64_t warmupFrames = 3'600;          // buffers reach their working size in this time
    std::size_t maxCopies = 2'048;              // particles and projectiles alive at once
    std::int64_t heapSlackBytes = 1 << 20;      // above the warm-up peak
    std::int64_t restingSlackBytes = 64 << 10;  // above the first window's resting level
    std::int64_t heapWindowFrames = 3'600;
    std::function<HeapUsage()> heapUsage;       // empty: no heap checks
    std::optional<Vec2> levelSize;              // world size of a level with (0, 0) at its bottom left
    float outsideMargin = 256.0f;
    // Called every `progressFrames` frames with the frames played so far.
    std::function<void(std::int64_t)> progress;
    std::int64_t progressFrames = 100'000;
};

struct SoakViolation {
    std::int64_t frame = 0; // the frame after which the check failed, counting from 0
    std::string what;
};

struct SoakReport {
    std::int64_t frames = 0; // frames played
    std::optional<SoakViolation> violation;
    int deaths = 0;
    int doors = 0;
    int checkpoints = 0;
    std::size_t levelObjects = 0; // objects of the loaded level
    std::size_t peakCopies = 0;   // most particles and projectiles alive at once
    Vec2 playerMin, playerMax;    // the box the player's position stayed in (how far play got)
    std::int64_t warmupPeakBytes = 0;
    std::int64_t peakBytes = 0;   // after warm-up
    std::int64_t finalBytes = 0;
    double allocationsPerFrame = 0; // after warm-up
    std::vector<std::string> logLines; // distinct log lines seen, first 32
};

// A restless player: spans of a few frames to about a second, each holding a random mix of
// directions and buttons (mostly running and jumping, with dashes, ducks, climbs and attacks),
// and now and then a move a player means (a running jump with a dash, wall jumps, a climb, a drop
// through a platform), drawn from our own generator so a seed always gives the same script.
InputScript restlessPlayer(std::uint64_t seed, std::int64_t frames);

// The first `frames` frames of `script`.
InputScript firstFrames(const InputScript& script, std::int64_t frames);

// Plays `script` on `scene` (a loaded level not yet stepped) for options.frames frames, checking
// after each. Stops at the first violation.
SoakReport runSoak(Scene& scene, const InputScript& script, const SoakOptions& options);

} // namespace ledge::host
