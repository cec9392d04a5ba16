/*
 * Builds images and gives bounds-checked pixel access on top of the unchecked at(). The
 * constructor sizes the vector to exactly width times height, which is what keeps at() in range
 * once contains() has passed.
 */
#include "render/Image.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ledge::render {

static_assert(sizeof(Color) == 4, "codecs read the pixels as packed RGBA bytes");

Image::Image(int width, int height, Color fill) {
    // Checked before the allocation, which caps it at 16384 * 16384 = 268435456 pixels. A side of
    // 0 is allowed and stores none.
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) {
        throw std::invalid_argument("image size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is outside 0.." + std::to_string(kMaxImageSide));
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

Color Image::pixel(int x, int y) const {
    return contains(x, y) ? at(x, y) : kTransparent;
}

void Image::setPixel(int x, int y, Color c) {
    if (contains(x, y)) at(x, y) = c;
}

void Image::clear(Color c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

const std::uint8_t* Image::bytes() const {
    return reinterpret_cast<const std::uint8_t*>(pixels_.data());
}

std::uint8_t* Image::bytes() {
    return reinterpret_cast<std::uint8_t*>(pixels_.data());
}

} // namespace ledge::render
