#pragma once
// The levels built into the program, in the order a player meets them: each door leads to the
// next, and the last one's back to the first. The table in LevelBuiltin.cpp is the one list
// (levels/tools/embed_levels.py reads it to know which files to embed).
#include <string>
#include <vector>

namespace ledge::content {

struct BuiltinLevel {
    std::string name;  // the map is `name`.tmx, its demo script `name`.demo.txt
    std::string title; // shown to the player
};

// Every built-in level in play order.
std::vector<BuiltinLevel> builtinLevels();

} // namespace ledge::content
