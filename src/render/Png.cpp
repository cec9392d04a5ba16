/*
 * Reads and writes PNG pictures through the stb libraries and reports failures as RenderError with
 * the name of the file or sheet. Loading checks the file size, then the signature, then the
 * dimensions in the header, and only then decodes to four bytes per pixel. Encoding hands its
 * output in pieces to a callback, which appends either to an AtomicFile that is committed at the
 * end or to a byte vector. Sprite pictures are drawn in memory and take the second way.
 */
#include "render/Png.h"

#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "render/Drawing.h"
#include "render/MappedBlit.h"
#include "render/RenderError.h"
#include "render/SpriteSheet.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace ledge::render {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Does not return, and callers rely on that: they go straight on to use the values just checked.
[[noreturn]] void fail(std::string_view name, const std::string& message) {
    throw RenderError(std::string(name) + ": " + message);
}

// Refuses anything but a regular file, then checks the size before allocating the buffer. An empty
// file passes here and is turned down by the signature check in loadPngFromMemory.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) fail(path.string(), "not a readable file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) fail(path.string(), "cannot read: " + error.message());
    if (size > kMaxPngFileBytes)
        fail(path.string(), "file is larger than " + std::to_string(kMaxPngFileBytes) + " bytes");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // Asks for exactly the size measured above, so a file that became shorter in the meantime
    // fails here instead of leaving zero bytes at the end.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        fail(path.string(), "cannot read");
    }
    return bytes;
}

// The encoder's callback returns nothing, so a write error cannot be passed back from here;
// writePng looks it up through failure().
void appendToFile(void* context, void* data, int size) {
    static_cast<files::AtomicFile*>(context)->write(data, static_cast<std::size_t>(size));
}

void appendToBytes(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

} // namespace

Image loadPng(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    return loadPngFromMemory(bytes, path.string());
}

Image loadPngFromMemory(std::span<const std::uint8_t> bytes, std::string_view name) {
    // stb_image also decodes other formats, so the signature is what limits this function to PNG.
    if (bytes.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        fail(name, "not a PNG file");
    }
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) fail(name, "too large");
    const int length = static_cast<int>(bytes.size());

    // Check the size before decoding so a hostile header cannot make us allocate gigabytes.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        fail(name, std::string("corrupt PNG: ") + stbi_failure_reason());
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        fail(name, "image is " + std::to_string(width) + " x " + std::to_string(height) + ", larger than " +
                       std::to_string(kMaxImageSide) + " on a side");
    }

    // The final 4 asks for RGBA whatever the file holds, which is why the copy below can count
    // four bytes per pixel; `channels` still reports the file's own number. The pointer frees the
    // pixels on every way out, including an exception.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) fail(name, std::string("corrupt PNG: ") + stbi_failure_reason());

    Image image(width, height);
    std::memcpy(image.bytes(), pixels.get(),
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return image;
}

void writePng(const Image& image, const std::filesystem::path& path) {
    if (image.width() == 0 || image.height() == 0) fail(path.string(), "cannot write an empty image as PNG");
    try {
        // The commit comes after the encoder has succeeded; on failure the exception leaves this
        // block before it.
        files::AtomicFile file(path);
        if (!stbi_write_png_to_func(appendToFile, &file, image.width(), image.height(), 4, image.bytes(),
                                    image.width() * 4)) {
            fail(path.string(), file.failure().empty() ? "PNG encoding failed" : "cannot write: " + file.failure());
        }
        file.commit();
    } catch (const files::FileError& e) {
        throw RenderError(e.what());
    }
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.width() == 0 || image.height() == 0) fail("PNG", "cannot encode an empty image");
    std::vector<std::uint8_t> bytes;
    if (!stbi_write_png_to_func(appendToBytes, &bytes, image.width(), image.height(), 4, image.bytes(),
                                image.width() * 4))
        fail("PNG", "encoding failed");
    return bytes;
}

std::vector<std::uint8_t> spritePicturePng(std::string_view sheet, int width, int height, bool flipX, Rect part) {
    const SpriteSheet* found = findBuiltinSpriteSheet(sheet);
    if (!found) fail(sheet, "no built-in sprite sheet of that name");
    // The position is compared with width - part.w because part.x + part.w could overflow. In a
    // picture 32 wide, a part 16 wide may start at 0 to 16.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || part.w < 1 || part.h < 1 ||
        part.x < 0 || part.y < 0 || part.x > width - part.w || part.y > height - part.h)
        fail(sheet, "the part " + std::to_string(part.w) + " x " + std::to_string(part.h) + " at " +
                        std::to_string(part.x) + "," + std::to_string(part.y) + " is not inside a picture of " +
                        std::to_string(width) + " x " + std::to_string(height));
    // The whole sprite is drawn before cutting, so mirroring and repeated middles are worked out
    // for the full size, and neighbouring parts fit together.
    const Image whole = spritePicture(*found, 0, width, height, flipX);
    Image cut(part.w, part.h);
    blit(cut, whole, part, 0, 0);
    return encodePng(cut);
}

} // namespace ledge::render
