#pragma once
// Checking the pictures a map draws (tileset atlases, the pictures of image-collection tiles, image
// layers) without decoding them: each must be a PNG file (the only kind the renderer draws) with a
// size the renderer accepts, and an atlas of another size than its tileset declares is a warning,
// since tiles would then be cut from the wrong places. The loader already refuses a missing file.
#include <vector>

#include "content/LevelCheck.h"
#include "content/TiledFiles.h"
#include "content/TiledModel.h"

namespace ledge::content {

// The largest picture file and side the renderer takes (its PNG reader's limits; the renderer
// checks at compile time that they agree).
inline constexpr std::size_t kMaxPictureFileBytes = 64u << 20;
inline constexpr std::int32_t kMaxPictureSide = 16384;
// The most pixels all the pictures of one level may hold once decoded (4 bytes each: 256 MiB).
inline constexpr std::uint64_t kMaxLevelPicturePixels = 64u << 20;

// Appends one problem per faulty picture, in the map's order (tilesets, then layers), read from
// the PNG headers only; the picture that takes the level past kMaxLevelPicturePixels is an error.
void checkPictures(const Map& map, const FileSource& files, std::vector<LevelProblem>& problems);

} // namespace ledge::content
