/*
 * Shows the game's fixed-size frame in a resizable SDL window, enlarged by a whole factor and
 * centred on black. The frame passes through one streaming texture into the back buffer, where
 * overlays can be added before present() shows the result. Drawing, reading back and mapping mouse
 * positions all use placement(), so they agree on where the picture lies. Reading back belongs
 * between drawing and presenting, because the back buffer's content is not dependable after a
 * present.
 */
#include "Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace ledge::play {
namespace {

using render::kViewHeight;
using render::kViewWidth;

[[noreturn]] void failSdl(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

} // namespace

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

Window::Window(const std::string& title, int scale) {
    // Nearest-neighbour scaling keeps every game pixel a sharp square.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A scale of 0 or less opens at 1, and 20 opens at 8.
    scale = std::clamp(scale, 1, 8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kViewWidth * scale,
                               kViewHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) failSdl("cannot open the window");
    SDL_SetWindowMinimumSize(window_, kViewWidth, kViewHeight);
    // Vsync is only a hint here: the logic is paced by its own clock either way.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // The destructor does not run when a constructor throws, so what has been created so far is
    // destroyed by hand here and below.
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        failSdl("cannot create a renderer");
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, which lets draw()
    // upload the frame's bytes without converting them.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, kViewWidth,
                                 kViewHeight);
    if (!texture_) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        failSdl("cannot create the frame texture");
    }
    // The frame replaces what lies beneath it; with blending, its alpha values would let the black
    // clear colour through.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
}

Window::~Window() {
    // The texture belongs to the renderer and the renderer to the window, so they go in reverse
    // order of creation.
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

Window::Placement Window::placement() const {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    Placement p;
    // With a view of 320 by 180, for example, an output of 1000 by 600 would give scale 3 and
    // margins of 20 and 30. An output smaller than the view keeps scale 1, and the margins turn
    // negative.
    p.scale = std::max(1, std::min(w / kViewWidth, h / kViewHeight));
    // Computed here rather than read from SDL's viewport, which truncates odd margins differently.
    p.x = (w - kViewWidth * p.scale) / 2;
    p.y = (h - kViewHeight * p.scale) / 2;
    return p;
}

void Window::draw(const render::Framebuffer& frame) {
    // A frame of another size is not uploaded; the texture then keeps the picture it had.
    if (frame.width() == kViewWidth && frame.height() == kViewHeight)
        SDL_UpdateTexture(texture_, nullptr, frame.bytes(), kViewWidth * 4);
    const Placement p = placement();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{p.x, p.y, kViewWidth * p.scale, kViewHeight * p.scale};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

render::Image Window::readBack() const {
    const render::Image whole = readWhole();
    const Placement p = placement();
    // Negative margins mean that part of the picture lies outside the output and has no pixels to
    // read.
    if (p.x < 0 || p.y < 0) throw std::runtime_error("the window is smaller than the game's view");
    const auto pixelAt = [&](int x, int y) { return whole.pixel(x, y); };
    render::Image image(kViewWidth, kViewHeight);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            const int left = p.x + x * p.scale;
            const int top = p.y + y * p.scale;
            const render::Color c = pixelAt(left, top);
            // Every screen pixel of a game pixel must agree, or the scaling is not crisp.
            for (int dy = 0; dy < p.scale; ++dy)
                for (int dx = 0; dx < p.scale; ++dx)
                    if (!(pixelAt(left + dx, top + dy) == c))
                        throw std::runtime_error("the window's picture is not a whole-pixel enlargement");
            image.setPixel(x, y, c);
        }
    return image;
}

std::optional<std::pair<int, int>> Window::viewPixelAt(int x, int y) const {
    // Events are in window coordinates; the picture is placed in renderer (output) pixels.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ww <= 0 || wh <= 0) return std::nullopt;
    // On a high-density display the two sizes differ: in a window 800 wide with an output of 1600,
    // x 100 becomes 200.
    const int px = x * ow / ww;
    const int py = y * oh / wh;
    const Placement p = placement();
    const int vx = (px - p.x) / p.scale;
    const int vy = (py - p.y) / p.scale;
    // The left and top edges are tested before the division because it truncates toward zero: 2
    // pixels left of the picture at scale 3 gives column 0, which would pass for a hit.
    if (px < p.x || py < p.y || vx >= kViewWidth || vy >= kViewHeight) return std::nullopt;
    return std::make_pair(vx, vy);
}

render::Image Window::readWhole() const {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) failSdl("cannot read the window size");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
        failSdl("cannot read the window's pixels");
    render::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* q = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                             static_cast<std::size_t>(x)) * 4];
            // The picture on screen is opaque, so alpha is set to 255 whatever the back buffer
            // holds there.
            image.setPixel(x, y, render::Color{q[0], q[1], q[2], 255});
        }
    return image;
}

void Window::present() { SDL_RenderPresent(renderer_); }

// Asks the renderer what it really got, since the constructor may have fallen back to one without
// vsync.
bool Window::vsync() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    // Desktop fullscreen keeps the display's resolution, and placement() measures the output anew
    // at each draw, so the picture adapts by itself.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

unsigned Window::id() const { return SDL_GetWindowID(window_); }

} // namespace ledge::play
