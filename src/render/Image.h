#pragma once

#include "render/Color.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ledge::render {

// The game's view in pixels: a framebuffer of this size holds one frame.
inline constexpr int kViewWidth = 320;
inline constexpr int kViewHeight = 180;

// Largest width or height an image may have; keeps hostile files and bad scale factors bounded.
inline constexpr int kMaxImageSide = 16384;

// An axis-aligned rectangle in pixels; empty when w or h is not positive.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const Rect&) const = default;
};

// A width × height grid of RGBA8 pixels stored row by row from the top-left corner.
class Image {
  public:
    // An empty 0 × 0 image.
    Image() = default;
    // Throws std::invalid_argument unless both sides are in [0, kMaxImageSide].
    Image(int width, int height, Color fill = kTransparent);

    int width() const { return width_; }
    int height() const { return height_; }
    // The whole image as a rectangle at (0, 0).
    Rect bounds() const { return Rect{0, 0, width_, height_}; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // The pixel at (x, y); transparent black outside the image.
    Color pixel(int x, int y) const;
    // Replaces the pixel at (x, y) without blending; does nothing outside the image.
    void setPixel(int x, int y, Color c);
    // Sets every pixel to `c`.
    void clear(Color c);

    // Direct access for loops that already clipped their coordinates.
    Color& at(int x, int y) { return pixels_[index(x, y)]; }
    const Color& at(int x, int y) const { return pixels_[index(x, y)]; }
    std::span<const Color> pixels() const { return pixels_; }
    // The pixels as width × height × 4 bytes (R, G, B, A), for image codecs.
    const std::uint8_t* bytes() const;
    std::uint8_t* bytes();

    bool operator==(const Image&) const = default;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Color> pixels_;
};

// A framebuffer is an image the game draws one frame into, normally kViewWidth × kViewHeight.
using Framebuffer = Image;

} // namespace ledge::render
