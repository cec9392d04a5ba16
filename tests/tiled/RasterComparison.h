#pragma once
// Our tile and image layer drawing of a map against Tiled's own tmxrasterizer, pixel for pixel
// (RasterizerTest.cpp lists the conventions the comparison accounts for).
#include <filesystem>
#include <string>

namespace ledge::tiledtest {

// Renders `map` (absolute path) with tmxrasterizer into `work` and compares it with our picture of
// the level; `difference` says where they differ ("" when they agree, up to `tolerance` a channel).
// Fails the running test (fatally) when the map does not load or the tool fails.
void compareWithTmxrasterizer(const std::filesystem::path& map, const std::filesystem::path& work, int tolerance,
                              std::string& difference);

} // namespace ledge::tiledtest
