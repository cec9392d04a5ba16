// A whole level from one input: a file bundle (FileBundle.h) whose first file is the map and whose
// other files are its tilesets, templates and animation file. The level is built (every prefab
// with the map's field values) and played for a few frames with nothing held.
//
// Bad input must end in LoadError; a level that loads must play without a crash, a hang or a
// sanitizer report.
#include "FileBundle.h"
#include "content/Level.h"
#include "platform/Scene.h"

#include <cstdint>
#include <memory>

namespace {
constexpr int kFramesPlayed = 10;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ledge::content;
    const auto files = ledge::fuzz::splitBundle({reinterpret_cast<const char*>(data), size});
    auto source = std::make_shared<MemorySource>();
    for (auto it = files.rbegin(); it != files.rend(); ++it) source->add(it->name, it->bytes);
    try {
        Level level = loadLevel(source, files.front().name);
        if (!level.scene) return 0;
        for (int i = 0; i < kFramesPlayed; ++i) level.scene->step();
    } catch (const LoadError&) {
    }
    return 0;
}
