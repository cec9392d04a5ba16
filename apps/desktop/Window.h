#pragma once
// The SDL window that shows the game's 320 × 180 framebuffer scaled by the largest whole factor
// that fits, centred with black bars, nearest-neighbour so pixels stay crisp.
#include "render/Image.h"

#include <optional>
#include <string>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace ledge::play {

class Window {
  public:
    // Opens a resizable window of `scale` × the view; throws std::runtime_error with SDL's message.
    Window(const std::string& title, int scale);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Uploads the frame and draws it scaled into the back buffer (not yet shown).
    void draw(const render::Framebuffer& frame);
    // Reads the back buffer after draw() and samples one pixel per game pixel, giving the frame as
    // the window shows it. Throws std::runtime_error when the read fails or the picture is not a
    // whole-pixel enlargement of a view-sized image.
    render::Image readBack() const;
    // Shows the back buffer.
    void present();
    // Whether present() waits for the display's refresh (the renderer reports vsync).
    bool vsync() const;

    void toggleFullscreen();
    void setTitle(const std::string& title);
    // The SDL id of the window, to tell its events apart.
    unsigned id() const;
    // The game pixel under a point of the window (window pixels), or nullopt off the picture.
    std::optional<std::pair<int, int>> viewPixelAt(int x, int y) const;
    // Reads the whole back buffer as it is (the game with whatever is drawn over it).
    render::Image readWhole() const;

    // For drawing over the game (the tuning panel).
    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }

  private:
    struct Placement {
        int scale = 1;
        int x = 0;
        int y = 0;
    };
    Placement placement() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool fullscreen_ = false;
};

} // namespace ledge::play
