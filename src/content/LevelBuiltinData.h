#pragma once
// The files of the built-in levels, embedded in the program. LevelBuiltinData.cpp is generated
// from levels/ by levels/tools/embed_levels.py; a test checks that it matches the files there.
#include <cstddef>

namespace ledge::content::builtin {

struct File {
    const char* path; // root-relative, as the maps refer to each other
    const unsigned char* bytes;
    std::size_t size;
};

extern const File kFiles[];
extern const std::size_t kFileCount;

} // namespace ledge::content::builtin
