#pragma once

#include "render/Image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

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

} // namespace ledge::render
