#pragma once
// The command line of `ledge-play`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ledge::play {

struct PlayOptions {
    std::string level;                  // map file or built-in level; empty: the demo level
    std::filesystem::path root;         // folder the map's files must lie in (content::levelRoot)
    int scale = 3;                      // initial window size in multiples of the view
    std::uint64_t seed = 1;             // the scene's random generator, as `ledge run --seed`
    std::optional<std::int64_t> frames; // quit after this many logic frames, stepping one per drawn frame
    std::filesystem::path input;        // play this input script instead of the live controls
    std::filesystem::path screenshot;   // write the last frame as the window shows it (PNG)
    std::filesystem::path record;       // save every frame's input as a script when quitting
    bool debug = false;                 // start with the debug layer shown
    bool fullscreen = false;
    bool tune = false;                  // start with the tuning panel open
};

} // namespace ledge::play
