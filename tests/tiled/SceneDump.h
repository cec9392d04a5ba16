#pragma once
// A canonical text form of a built level, one fact per line, so two levels built from different
// files can be compared line by line: the level's size and links, every tile layer's cells, and
// every object in scene order with its world transform, its components' field values, and its
// colliders' bounds (a tile collider's cells too). The Tiled properties of the map's objects are
// added sorted by name, since Tiled writes them sorted.
#include <string>
#include <vector>

#include "content/Level.h"

namespace ledge::tiledtest {

std::vector<std::string> dumpLevel(const content::Level& level);

// "" when equal; otherwise the first differing line of each, with its number.
std::string firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace ledge::tiledtest
