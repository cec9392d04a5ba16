#pragma once
// Draws the current frame of a running level into a framebuffer of the game view (320 × 180).
//
// Bottom to top: the map's background colour; the tile layers (with opacity, tint, parallax, flip
// flags and tile animations; rows top first, as Tiled's right-down order) and the image layers
// among them in the map's order (repeated along an axis when asked); every visible sprite,
// ordered by sortingOrder, then depth (farther first), then scene order; the foreground tile and
// image layers; the overlay images in scene order (the hearts of the health bar, fades), each faded by
// the overlay groups above it; with the debug layer, collider outlines, trigger areas, the
// player's state name, the frame number and the Tiled tile column and row of the player's
// position.
//
// The view is centred on the camera object (PixelCameraController), or on the player when there
// is no camera. World y grows upward and screen y downward; positions land on whole pixels by
// taking the floor of world coordinates.
#include "content/Level.h"
#include "platform/Ref.h"
#include "platform/Vec2.h"
#include "render/Image.h"
#include "render/SpriteSheet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ledge {
class GameObject;
class Player;
class SpriteRenderer;
} // namespace ledge

namespace ledge::render {

struct SceneRenderOptions {
    bool debug = false; // collider boxes by layer, trigger areas, the player's state, the frame number
};

class SceneRenderer {
  public:
    // Decodes the level's tileset images at once. Throws RenderError naming the image when one
    // cannot be read or decoded. The level must outlive the renderer.
    explicit SceneRenderer(const content::Level& level);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the level's current frame; `out` becomes kViewWidth × kViewHeight if it is not. Does
    // not allocate once every picture in use has been decoded.
    void render(Framebuffer& out, const SceneRenderOptions& options = {});

    // Draws the whole level, every layer and sprite as render() would but without the overlays
    // (hearts, fades): `out` becomes the size of the map (widened by tile layers that reach past
    // it), world y up. Throws RenderError when that is larger than kMaxImageSide a side.
    void renderWholeLevel(Framebuffer& out, const SceneRenderOptions& options = {});

    // World position of the centre of the view, as the next render() will use it.
    Vec2 viewCentre() const;

    // What an image name of a sprite stands for, looked up in this order: "tileset:<n>", the map's
    // tileset number n (what tile objects show); a built-in sheet ("player"); a tileset of the map
    // by name (frames are tile ids; tiles with an animation play it); a PNG file of the level's
    // file source (one frame). Both members are empty for an unknown name.
    struct Picture {
        const SpriteSheet* sheet = nullptr; // a built-in sheet or a PNG file
        int tileset = -1;                   // index into the map's tilesets
        bool found() const { return sheet != nullptr || tileset >= 0; }
    };
    // Resolves a name once and remembers it (later calls do not allocate).
    const Picture& findPicture(std::string_view name);

  private:
    struct TilesetArt;
    struct View;
    struct SpriteEntry {
        const SpriteRenderer* sprite;
        int sortingOrder;
        float depth;
        std::uint32_t sceneIndex;
    };

    void prepareTilesets();
    View makeView() const;
    Rect wholeLevelBounds() const; // x, y: the bottom-left corner in world units
    Color backgroundColor() const;
    void setShownTime();
    void drawScene(Framebuffer& out, const View& view, const SceneRenderOptions& options, bool overlays);
    Player* player() const;
    // The tile and image layers under the sprites, or (foreground) those over them.
    void drawMapLayers(Framebuffer& out, const View& view, bool foreground);
    void drawTileLayer(Framebuffer& out, const View& camera, const content::TileLayerView& layer);
    void drawImageLayer(Framebuffer& out, const View& camera, std::size_t index);
    // The view a layer with this parallax factor is seen through.
    View parallaxView(const View& view, Vec2 parallax) const;
    void collectSprites();
    void drawSprite(Framebuffer& out, const View& view, const SpriteRenderer& sprite);
    void drawOverlays(Framebuffer& out);
    void drawDebug(Framebuffer& out, const View& view);
    bool pictureFrame(const Picture& picture, int frame, const Image*& image, Rect& rect,
                      const SpriteSheet*& sheet) const;
    bool tileFrame(std::size_t tileset, std::uint32_t tile, const Image*& image, Rect& rect) const;

    const content::Level& level_;
    std::vector<std::unique_ptr<TilesetArt>> tilesets_; // by index into the map's tilesets
    std::vector<Image> imageLayerArt_;                  // by index into the level's image layers
    std::map<std::string, Picture, std::less<>> pictures_;
    std::vector<std::unique_ptr<SpriteSheet>> fileSheets_; // PNG files used as sprites
    std::vector<SpriteEntry> sprites_;                    // reused every frame
    std::uint64_t shownMs_ = 0; // game time of the frame being drawn, for tile animations
    int tileReachX_ = 0; // how far a tile may reach out of its cell (tiles larger than cells)
    int tileReachY_ = 0;
    // The player, found once and again only when objects came or went.
    mutable Ref<Player> player_;
    mutable std::size_t playerSearchObjectCount_ = 0;
    mutable bool playerSearched_ = false;
};

} // namespace ledge::render
