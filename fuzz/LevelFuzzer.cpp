// A whole level from one input: a file bundle (FileBundle.h) whose first file is the map and whose
// other files are its tilesets, templates and animation file (pictures and the next map need not
// be there). The level is built (every prefab with the map's field values) and played for a few
// frames with nothing held.
//
// Bad input must end in LoadError; a level that loads must play without a crash, a hang or a
// sanitizer report.
#include "FileBundle.h"
#include "content/Level.h"
#include "platform/Scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kFramesPlayed = 10;
// LEDGE_FUZZ_VERBOSE=1 prints why each input was refused (to check that seeds load).
const bool verbose = std::getenv("LEDGE_FUZZ_VERBOSE") != nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ledge::content;
    const auto files = ledge::fuzz::splitBundle({reinterpret_cast<const char*>(data), size});
    auto source = std::make_shared<ledge::fuzz::BundleSource>(files, true);
    try {
        Level level = loadLevel(source, files.front().name);
        if (!level.scene) return 0;
        for (int i = 0; i < kFramesPlayed; ++i) level.scene->step();
    } catch (const LoadError& e) {
        if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
    }
    return 0;
}
