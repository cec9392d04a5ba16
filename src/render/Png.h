#pragma once

#include "render/Image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace ledge::render {

// Largest PNG file read, so a hostile path (a device, a huge file) cannot exhaust memory.
inline constexpr std::uintmax_t kMaxPngFileBytes = 64u << 20;

// Reads a PNG file as RGBA8; throws RenderError naming the file when it is missing, not a PNG,
// corrupt, or larger than kMaxImageSide on a side.
Image loadPng(const std::filesystem::path& path);

// Decodes PNG bytes as RGBA8; `name` is used in error messages in place of a file name.
Image loadPngFromMemory(std::span<const std::uint8_t> bytes, std::string_view name);

// Writes the image as an RGBA8 PNG (through a temporary file, see AtomicFile); the bytes depend
// only on the pixels. Throws RenderError naming the file when it cannot be written.
void writePng(const Image& image, const std::filesystem::path& path);

// The image as the bytes of an RGBA8 PNG file (the bytes writePng writes), for callers that write
// the file themselves. Throws RenderError for an empty image.
std::vector<std::uint8_t> encodePng(const Image& image);

// The PNG bytes of the part `part` (from the top-left corner) of the first frame of built-in sheet
// `sheet` drawn as a sprite of width x height (see spritePicture), mirrored when `flipX`: a game
// object's picture for another program (the Tiled templates' tiles). Throws RenderError for an
// unknown sheet or a part outside the picture.
std::vector<std::uint8_t> spritePicturePng(std::string_view sheet, int width, int height, bool flipX, Rect part);

} // namespace ledge::render
