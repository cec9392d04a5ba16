#pragma once
// The sprite sheet texts of assets/sprites, embedded by the build (see src/render/CMakeLists.txt).
#include <cstddef>

namespace ledge::render {

struct EmbeddedSpriteText {
    const char* name; // the file name without ".txt"
    const unsigned char* text;
    std::size_t size;
};

extern const EmbeddedSpriteText kEmbeddedSpriteSheets[];
extern const std::size_t kEmbeddedSpriteSheetCount;

} // namespace ledge::render
