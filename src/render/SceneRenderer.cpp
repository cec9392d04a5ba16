/*
 * Draws a level into a pixel image, either the game view around the camera or the whole level at
 * once. Construction decodes the pictures of tilesets and image layers, while pictures named by
 * sprites and overlays are looked up on first use and remembered. A drawing clears to the
 * background, fixes the animation time, and then paints back to front: background layers, sorted
 * sprites, foreground layers, overlays in the game view, and the debug marks if asked for. A View
 * carries the pixel window through these steps, and blitMapped paints the pictures.
 */
#include "render/SceneRenderer.h"

#include "content/PictureCheck.h"
#include "level/CollisionLayers.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Overlay.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "player/Player.h"
#include "presentation/PixelCameraController.h"
#include "render/Blend.h"
#include "render/Drawing.h"
#include "render/Font.h"
#include "render/MappedBlit.h"
#include "render/Png.h"
#include "render/RenderError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

// Screen mapping. The view's left, bottom and top edges are whole world units (the floor of the
// view centre ± half the view). A world box [l, r] × [b, t] covers the screen columns
// floor(l) - left .. floor(r) - left and the rows top - floor(t) .. top - floor(b) (exclusive
// ends): both edges are floored, so a box keeps its size in pixels wherever it stands.
namespace ledge::render {

// The pictures of one map tileset. tilesets_ has an entry for each tileset of the map in the same
// order, even where the tileset is null, so one number indexes both lists. Either atlas or
// tileImages is filled, depending on the kind of tileset.
struct SceneRenderer::TilesetArt {
    const content::Tileset* tileset = nullptr;
    Image atlas;                    // atlas tilesets
    // A tile without a picture has an empty image here, so that positions match.
    std::vector<Image> tileImages;  // image collections: one per entry of tileset->tiles
    bool animated = false;          // some tile has an animation
};

// The window onto the world that is being drawn. World y grows upwards and screen rows grow
// downwards, so a height y lies at row top - y: with top = 280, a box from 264 to 280 covers rows
// 0 to 15.
struct SceneRenderer::View {
    Vec2 centre;
    int left = 0;
    int bottom = 0;
    int top = 0;
    int width = kViewWidth; // in pixels: the game view, or the whole level
    int height = kViewHeight;
};

namespace {

constexpr int kHalfViewWidth = kViewWidth / 2;
constexpr int kHalfViewHeight = kViewHeight / 2;
constexpr Color kDefaultBackground{0, 0, 0, 255};
constexpr Color kMissingPicture{255, 0, 255, 255};

// Rounds down, so -0.5 gives -1 where a plain cast would give 0. The limit of 1e9 keeps the cast
// defined, and the difference of two results still fits in an int.
int floorToInt(float v) {
    if (!(v == v)) return 0; // NaN
    const double f = std::floor(static_cast<double>(v));
    if (f < -1e9) return -1000000000;
    if (f > 1e9) return 1000000000;
    return static_cast<int>(f);
}

// The negated comparison also sends NaN to 0. Otherwise it rounds to the nearest value: 0.5 gives
// 128.
std::uint8_t unitToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (!(v < 1.0f)) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

Tint tintOf(const ledge::Color& c, float alphaFactor = 1.0f) {
    return Tint{c.r, c.g, c.b, c.a * alphaFactor};
}

Color colorOf(const ledge::Color& c, float alphaFactor = 1.0f) {
    return Color{unitToByte(c.r), unitToByte(c.g), unitToByte(c.b), unitToByte(c.a * alphaFactor)};
}

// The product of the opacities of the overlay groups on `object` and its parents.
float groupAlpha(const GameObject& object) {
    float alpha = 1.0f;
    // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. A disabled group counts as opaque.
    for (const GameObject* o = &object; o; o = o->parent())
        if (const OverlayGroup* g = o->getComponent<OverlayGroup>(); g && g->enabled) alpha *= g->alpha;
    return alpha;
}

// Reads a picture through the level's own files and throws RenderError when it is absent or bad.
// The constructor lets that pass to its caller; findPicture catches it and treats the name as not
// found.
Image decodeImage(const content::Level& level, const content::Image& image) {
    if (!level.files) throw RenderError(image.source + ": the level has no files to read images from");
    std::string why;
    const std::optional<std::string> bytes = level.files->read(image.source, kMaxPngFileBytes, why);
    const std::string name = level.files->displayName(image.source);
    if (!bytes) throw RenderError(name + ": " + why);
    Image decoded = loadPngFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), name);
    // The key colour is matched exactly on red, green and blue, whatever the pixel's alpha, and
    // becomes transparent once here, so drawing needs no further test for it.
    if (image.transparent) {
        const content::Color key = *image.transparent;
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x) {
                Color& c = decoded.at(x, y);
                if (c.r == key.r && c.g == key.g && c.b == key.b) c = kTransparent;
            }
    }
    return decoded;
}

// `ledge check` judges pictures by the limits the PNG reader applies.
static_assert(content::kMaxPictureSide == kMaxImageSide);
static_assert(content::kMaxPictureFileBytes == kMaxPngFileBytes);

// The map's tileset number in a picture name "tileset:<n>" (what a tile object's sprite shows).
std::optional<int> tilesetIndexIn(std::string_view name) {
    constexpr std::string_view prefix = "tileset:";
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must use up the rest of the name: "tileset:3" gives 3, while "tileset:",
    // "tileset:3a", "tileset:-1" and a number too large for an int give nothing.
    if (error != std::errc{} || end != digits.data() + digits.size() || index < 0) return std::nullopt;
    return index;
}

// Layer colours of the debug view.
Color debugColor(const Collider& c) {
    // A trigger gets its own colour whichever layer it is on.
    if (c.isTrigger) return Color{255, 80, 255, 255};
    switch (c.layer()) {
    case Layer::Default: return Color{80, 255, 80, 255};
    case Layer::Solid: return Color{230, 230, 230, 255};
    case Layer::OneWay: return Color{80, 220, 255, 255};
    case Layer::Ladder: return Color{255, 220, 60, 255};
    case Layer::Bumper: return Color{255, 70, 70, 255};
    case Layer::MovingSolid: return Color{255, 150, 40, 255};
    default: return Color{160, 160, 255, 255};
    }
}

// The picture of a tile at game time `ms` (milliseconds): the tile itself, or its animation frame.
std::uint32_t animatedTile(const content::Tileset& tileset, std::uint32_t tile, std::uint64_t ms) {
    const content::Tile* data = tileset.findTile(tile);
    if (!data || data->animation.empty()) return tile;
    std::uint64_t total = 0;
    for (const content::Frame& f : data->animation) total += f.durationMs;
    // With no duration at all the modulo below would divide by zero, so the first frame stands
    // still.
    if (total == 0) return data->animation.front().tile;
    // With frames of 100 and 200 ms, time 350 wraps to 50 and shows the first; time 250 leaves 150
    // after the first and shows the second. A frame of 0 ms is passed over.
    std::uint64_t t = ms % total;
    for (const content::Frame& f : data->animation) {
        if (t < f.durationMs) return f.tile;
        t -= f.durationMs;
    }
    return data->animation.back().tile;
}

// Orientation of a tile from its Tiled flip flags.
Orientation tileOrientation(std::uint8_t flags) {
    return Orientation{(flags & content::FlipHorizontal) != 0, (flags & content::FlipVertical) != 0,
                       (flags & content::FlipDiagonal) != 0};
}

} // namespace

// Decodes the pictures of tilesets and image layers up front, so a bad one throws here and not in
// the middle of a frame. imageLayerArt_ keeps the order of level_.imageLayers, since
// drawImageLayer uses one index for both.
SceneRenderer::SceneRenderer(const content::Level& level) : level_(level) {
    prepareTilesets();
    imageLayerArt_.reserve(level_.imageLayers.size());
    for (const content::ImageLayerView& layer : level_.imageLayers) imageLayerArt_.push_back(decodeImage(level_, layer.image));
    sprites_.reserve(256);
    // Parse the built-in sheets now, so the first frame is not slower than the others.
    (void)builtinSpriteSheets();
}

// Defined here because destroying the pointers in tilesets_ needs the full TilesetArt type, which
// the header only declares.
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::prepareTilesets() {
    if (!level_.map) return;
    for (const content::MapTileset& mt : level_.map->tilesets) {
        auto art = std::make_unique<TilesetArt>();
        art->tileset = mt.tileset.get();
        if (art->tileset) {
            const content::Tileset& ts = *art->tileset;
            if (!ts.isImageCollection()) {
                art->atlas = decodeImage(level_, ts.image);
            } else {
                art->tileImages.reserve(ts.tiles.size());
                for (const content::Tile& t : ts.tiles)
                    art->tileImages.push_back(t.image.source.empty() ? Image() : decodeImage(level_, t.image));
            }
            // Lets drawing skip the animation lookup for tilesets that have none.
            for (const content::Tile& t : ts.tiles)
                if (!t.animation.empty()) art->animated = true;
            // Largest tile width plus sideways offset over the map's tilesets: a tile 32 wide with
            // offset -8 counts as 40. drawTileLayer starts its column range that much farther
            // left.
            tileReachX_ = std::max(tileReachX_, ts.tileWidth + std::abs(ts.tileOffsetX));
            tileReachY_ = std::max(tileReachY_, ts.tileHeight + std::abs(ts.tileOffsetY));
        }
        // Added even when the tileset is null, because leaving it out would shift the numbers of
        // those after it.
        tilesets_.push_back(std::move(art));
    }
}

// Returns the remembered player, or searches the scene and remembers the result, including a
// search that found none. Null when there is no scene or no player, which callers have to check.
Player* SceneRenderer::player() const {
    if (Player* p = player_.get()) return p;
    const Scene* scene = level_.scene.get();
    if (!scene) return nullptr;
    // Search again only when objects came or went, so a level without a player costs nothing.
    if (playerSearched_ && scene->objectCount() == playerSearchObjectCount_) return nullptr;
    playerSearched_ = true;
    playerSearchObjectCount_ = scene->objectCount();
    player_.reset(scene->findFirst<Player>());
    return player_.get();
}

// The window of the game view. The centre is rounded down before half the view is subtracted, so
// the window moves in whole pixels, while `centre` keeps its fraction for parallaxView to scale.
SceneRenderer::View SceneRenderer::makeView() const {
    View v;
    v.centre = viewCentre();
    v.left = floorToInt(v.centre.x) - kHalfViewWidth;
    v.bottom = floorToInt(v.centre.y) - kHalfViewHeight;
    v.top = v.bottom + kViewHeight;
    return v;
}

// Follows the camera controller if the scene has one, then the player, then the middle of the
// level. The last fallback puts the view's bottom-left corner at the world origin.
Vec2 SceneRenderer::viewCentre() const {
    const Scene* scene = level_.scene.get();
    if (scene) {
        if (const PixelCameraController* camera = PixelCameraController::instance(*scene))
            return camera->gameObject().position().xy();
        if (const Player* p = player()) return p->gameObject().position().xy();
    }
    if (level_.worldSize.x > 0.0f && level_.worldSize.y > 0.0f) return level_.worldSize * 0.5f;
    return Vec2{static_cast<float>(kHalfViewWidth), static_cast<float>(kHalfViewHeight)};
}

// Resolves a picture name and remembers the answer. The order is "tileset:<n>", a built-in sheet,
// the name of a map tileset, then a file of the level; the first match wins. Failures are
// remembered too, so a bad file is not decoded again each frame, and a file that appears later
// under the same name is not picked up.
const SceneRenderer::Picture& SceneRenderer::findPicture(std::string_view name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    Picture picture;
    // A number beyond the map's tilesets does not end the search; the name goes on to the other
    // kinds.
    if (std::optional<int> index = tilesetIndexIn(name); index && level_.map &&
                                                          *index < static_cast<int>(level_.map->tilesets.size())) {
        picture.tileset = *index;
    } else if (const SpriteSheet* sheet = findBuiltinSpriteSheet(name)) {
        picture.sheet = sheet;
    } else if (level_.map) {
        for (std::size_t i = 0; i < level_.map->tilesets.size(); ++i) {
            const content::Tileset* ts = level_.map->tilesets[i].tileset.get();
            if (ts && ts->name == name) {
                picture.tileset = static_cast<int>(i);
                break;
            }
        }
    }
    if (!picture.found() && level_.files && !name.empty() && level_.files->exists(std::string(name))) {
        try {
            content::Image image;
            image.source = std::string(name);
            Image decoded = decodeImage(level_, image);
            const int w = decoded.width();
            const int h = decoded.height();
            // Held through a pointer, so picture.sheet stays valid when fileSheets_ grows.
            fileSheets_.push_back(std::make_unique<SpriteSheet>(std::string(name), std::move(decoded), w, h));
            picture.sheet = fileSheets_.back().get();
        } catch (const RenderError&) {
            // Drawn as a missing picture, like any name that resolves to nothing.
        }
    }
    return pictures_.emplace(std::string(name), picture).first->second;
}

// Finds the source image and rectangle of one frame, and returns false when there is nothing to
// draw. `sheet` is set just for sprite sheets; drawSprite needs it for the slices. For animated
// tiles shownMs_ must already be set for this drawing.
bool SceneRenderer::pictureFrame(const Picture& picture, int frame, const Image*& image, Rect& rect,
                                 const SpriteSheet*& sheet) const {
    sheet = nullptr;
    if (picture.sheet) {
        rect = picture.sheet->frame(frame);
        image = &picture.sheet->atlas();
        sheet = picture.sheet;
        return rect.w > 0;
    }
    if (picture.tileset < 0 || frame < 0) return false;
    const auto tileset = static_cast<std::size_t>(picture.tileset);
    std::uint32_t tile = static_cast<std::uint32_t>(frame);
    // A tile with an animation shows its frames as on a tile layer.
    if (tileset < tilesets_.size() && tilesets_[tileset]->animated) tile = animatedTile(*tilesets_[tileset]->tileset, tile, shownMs_);
    return tileFrame(tileset, tile, image, rect);
}

// Locates a tile's pixels: by arithmetic in an atlas, by a search for its id in an image
// collection. On false the outputs must not be used.
bool SceneRenderer::tileFrame(std::size_t tileset, std::uint32_t tile, const Image*& image, Rect& rect) const {
    if (tileset >= tilesets_.size() || !tilesets_[tileset]->tileset) return false;
    const TilesetArt& art = *tilesets_[tileset];
    const content::Tileset& ts = *art.tileset;
    if (!ts.isImageCollection()) {
        if (ts.columns <= 0 || tile >= static_cast<std::uint32_t>(std::max(ts.tileCount, 0))) return false;
        const int index = static_cast<int>(tile);
        const int col = index % ts.columns;
        const int row = index / ts.columns;
        // The margin surrounds the atlas and the spacing separates tiles. With 10 columns of
        // 16-pixel tiles, margin 1 and spacing 2, tile 23 is column 3, row 2, at x = 1 + 3 * 18 =
        // 55 and y = 1 + 2 * 18 = 37.
        rect = Rect{ts.margin + col * (ts.tileWidth + ts.spacing), ts.margin + row * (ts.tileHeight + ts.spacing),
                    ts.tileWidth, ts.tileHeight};
        image = &art.atlas;
        return true;
    }
    // Ids in a collection may have gaps, so the id is not a position. The binary search needs
    // ts.tiles sorted by id.
    const auto it = std::lower_bound(ts.tiles.begin(), ts.tiles.end(), tile,
                                     [](const content::Tile& t, std::uint32_t v) { return t.id < v; });
    if (it == ts.tiles.end() || it->id != tile) return false;
    image = &art.tileImages[static_cast<std::size_t>(it - ts.tiles.begin())];
    rect = image->bounds();
    // A tile entry without a picture has empty bounds and counts as not found.
    return rect.w > 0;
}

Color SceneRenderer::backgroundColor() const {
    if (!level_.map || !level_.map->backgroundColor) return kDefaultBackground;
    const content::Color c = *level_.map->backgroundColor;
    // The picture is always opaque: a translucent map colour is taken over black.
    return blendOver(kBlack, Color{c.r, c.g, c.b, c.a});
}

void SceneRenderer::setShownTime() {
    // The game time of the frame last stepped (between frames the scene names the coming one).
    const double shown = level_.scene->time() - static_cast<double>(level_.scene->deltaTime());
    // Before the first step the difference can be negative, and converting a negative number to an
    // unsigned one is undefined, hence the limit at 0.
    shownMs_ = static_cast<std::uint64_t>(std::max(0.0, shown * 1000.0));
}

// Draws the game view. An image of another size is replaced, so the caller's buffer may be a new
// one afterwards. Without a scene just the background colour is left.
void SceneRenderer::render(Framebuffer& out, const SceneRenderOptions& options) {
    if (out.width() != kViewWidth || out.height() != kViewHeight) out = Framebuffer(kViewWidth, kViewHeight);
    out.clear(backgroundColor());
    if (!level_.scene) return;
    setShownTime();
    drawScene(out, makeView(), options, true);
}

// Later steps paint over earlier ones, so this order decides what covers what. Callers set
// shownMs_ first. Overlays are placed in pixels of the game view, which is why renderWholeLevel
// leaves them out.
void SceneRenderer::drawScene(Framebuffer& out, const View& view, const SceneRenderOptions& options, bool overlays) {
    drawMapLayers(out, view, false);
    collectSprites();
    for (const SpriteEntry& e : sprites_) drawSprite(out, view, *e.sprite);
    drawMapLayers(out, view, true);
    if (overlays) drawOverlays(out);
    if (options.debug) drawDebug(out, view);
}

// The result is in world units with x, y at the bottom-left corner, unlike the screen rectangles
// elsewhere, whose y is the top.
Rect SceneRenderer::wholeLevelBounds() const {
    // The map's rectangle, widened by tile layers that reach past it (chunks of infinite maps).
    float left = 0.0f, bottom = 0.0f, right = level_.worldSize.x, top = level_.worldSize.y;
    for (const content::TileLayerView& layer : level_.tileLayers) {
        if (layer.width <= 0 || layer.height <= 0) continue;
        left = std::min(left, layer.origin.x);
        bottom = std::min(bottom, layer.origin.y);
        right = std::max(right, layer.origin.x + static_cast<float>(layer.width) * layer.cellSize.x);
        top = std::max(top, layer.origin.y + static_cast<float>(layer.height) * layer.cellSize.y);
    }
    const int l = floorToInt(left), b = floorToInt(bottom);
    // The left and bottom edges round down and the right and top edges round up, so a partly
    // covered pixel is included: -16 to 320.5 gives a width of 321 + 16 = 337.
    const double w = std::ceil(static_cast<double>(right)) - l, h = std::ceil(static_cast<double>(top)) - b;
    const auto side = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1e9)); };
    return Rect{l, b, side(w), side(h)};
}

// The size is checked before the framebuffer is allocated, and a level too large or without area
// throws RenderError. Layers, sprites and debug marks then go through the same drawScene as the
// game view.
void SceneRenderer::renderWholeLevel(Framebuffer& out, const SceneRenderOptions& options) {
    const Rect bounds = wholeLevelBounds();
    if (bounds.w < 1 || bounds.h < 1 || bounds.w > kMaxImageSide || bounds.h > kMaxImageSide)
        throw RenderError("the level is " + std::to_string(bounds.w) + " x " + std::to_string(bounds.h) +
                          " pixels; a whole-level picture must be 1 to " + std::to_string(kMaxImageSide) +
                          " pixels a side");
    if (out.width() != bounds.w || out.height() != bounds.h) out = Framebuffer(bounds.w, bounds.h);
    out.clear(backgroundColor());
    if (!level_.scene) return;
    View view;
    view.width = bounds.w;
    view.height = bounds.h;
    view.left = bounds.x;
    view.bottom = bounds.y;
    view.top = bounds.y + bounds.h;
    // Halved as integers to agree with parallaxView, which subtracts width / 2 again: left -16 and
    // width 337 give centre 152, and 152 - 168 is -16. A layer with factor 1 therefore lines up
    // with the sprites.
    view.centre = Vec2{static_cast<float>(view.left + view.width / 2), static_cast<float>(view.bottom + view.height / 2)};
    setShownTime();
    drawScene(out, view, options, false);
}

// Runs twice for each picture, before and after the sprites, and each time draws the layers whose
// foreground flag matches.
void SceneRenderer::drawMapLayers(Framebuffer& out, const View& view, bool foreground) {
    if (!level_.map) return;
    // Image layers lie between tile layers in the map's order.
    std::size_t image = 0;
    // Advances one cursor through the image layers, so they must be sorted by tileLayersBelow. One
    // with the value 2 is drawn after tile layers 0 and 1 and before tile layer 2.
    const auto drawImagesUpTo = [&](std::size_t tileLayers) {
        for (; image < level_.imageLayers.size() && level_.imageLayers[image].tileLayersBelow <= tileLayers; ++image)
            if (level_.imageLayers[image].foreground == foreground) drawImageLayer(out, view, image);
    };
    for (std::size_t i = 0; i < level_.tileLayers.size(); ++i) {
        drawImagesUpTo(i);
        if (level_.tileLayers[i].foreground == foreground) drawTileLayer(out, view, level_.tileLayers[i]);
    }
    // Image layers above the last tile layer are still waiting at this point.
    drawImagesUpTo(level_.tileLayers.size());
}

SceneRenderer::View SceneRenderer::parallaxView(const View& view, Vec2 parallax) const {
    // As Tiled shows it: the layer moves by (1 - factor) times the view's distance from the
    // parallax origin, so it is seen from factor x centre + (1 - factor) x origin.
    const Vec2 o = level_.parallaxOrigin;
    View v;
    // With origin 0 and centre 400, factor 0.5 looks from 200, so the layer scrolls at half speed.
    // Factor 1 keeps the centre, and factor 0 stays at the origin, so the layer stands still on
    // screen.
    v.centre = Vec2{parallax.x * view.centre.x + (1.0f - parallax.x) * o.x,
                    parallax.y * view.centre.y + (1.0f - parallax.y) * o.y};
    v.width = view.width;
    v.height = view.height;
    v.left = floorToInt(v.centre.x) - view.width / 2;
    v.bottom = floorToInt(v.centre.y) - view.height / 2;
    v.top = v.bottom + view.height;
    return v;
}

// Draws the cells of one layer that may touch the view, each through tileFrame and blitMapped. A
// hidden or fully transparent layer is left out at once, and the negated comparison treats a NaN
// opacity in the same way.
void SceneRenderer::drawTileLayer(Framebuffer& out, const View& camera, const content::TileLayerView& layer) {
    if (!layer.visible || !(layer.opacity > 0.0f) || layer.width <= 0 || layer.height <= 0) return;
    // The cell size is a divisor below, so zero, negative and NaN sizes stop here.
    if (!(layer.cellSize.x > 0.0f) || !(layer.cellSize.y > 0.0f)) return;
    const View view = parallaxView(camera, layer.parallax);
    const int left = view.left;
    const int bottom = view.bottom;
    const int top = view.top;
    const BlitStyle style{false, false, tintOf(layer.tint, layer.opacity), 0.0f};

    // Tiles taller or wider than a cell reach into the view from cells outside it.
    const int reachX = tileReachX_;
    const int reachY = tileReachY_;
    // Turns a world span into an inclusive range of cells, one cell wider at each end and limited
    // to the layer. For lo = 100 and cells of 16, floor(6.25) - 1 gives 5. A layer wholly outside
    // the span can give first > last, and the loops then do nothing.
    const auto cellRange = [](float lo, float hi, float origin, float size, int count, int& first, int& last) {
        first = std::max(0, floorToInt((lo - origin) / size) - 1);
        last = std::min(count - 1, floorToInt((hi - origin) / size) + 1);
    };
    int col0 = 0, col1 = 0, row0 = 0, row1 = 0;
    cellRange(static_cast<float>(left - reachX), static_cast<float>(left + view.width), layer.origin.x,
              layer.cellSize.x, layer.width, col0, col1);
    cellRange(static_cast<float>(bottom), static_cast<float>(top + reachY), layer.origin.y, layer.cellSize.y,
              layer.height, row0, row1);

    // Tiled's right-down order: the top row first, so a tile taller than its cell covers the
    // row above it.
    for (int row = row1; row >= row0; --row) {
        for (int col = col0; col <= col1; ++col) {
            // Cells are stored row by row, and row 0 is the lowest in the world, as the placement
            // below shows.
            const content::TileRef ref =
                layer.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                            static_cast<std::size_t>(col)];
            if (ref.empty() || ref.tileset >= tilesets_.size()) continue;
            const TilesetArt& art = *tilesets_[ref.tileset];
            if (!art.tileset) continue;
            const std::uint32_t tile = art.animated ? animatedTile(*art.tileset, ref.tile, shownMs_) : ref.tile;
            const Image* image = nullptr;
            Rect src;
            if (!tileFrame(ref.tileset, tile, image, src)) continue;
            const Orientation o = tileOrientation(ref.flags);
            // A transposed tile swaps its sides: a 16 x 32 source fills 32 x 16 on screen. With
            // matching sides blitMapped does not have to stretch it.
            const int w = o.transpose ? src.h : src.w;
            const int h = o.transpose ? src.w : src.h;
            // A tile's bottom-left corner sits on its cell's; Tiled's offset moves it right and down.
            const int worldLeft = floorToInt(layer.origin.x + static_cast<float>(col) * layer.cellSize.x) +
                                  art.tileset->tileOffsetX;
            const int worldBottom = floorToInt(layer.origin.y + static_cast<float>(row) * layer.cellSize.y) -
                                    art.tileset->tileOffsetY;
            // The rectangle's y is its upper edge: with top = 280, worldBottom = 160 and h = 16,
            // the tile starts at row 280 - 176 = 104.
            blitMapped(out, *image, src, Rect{worldLeft - left, top - (worldBottom + h), w, h}, o, style);
        }
    }
}

void SceneRenderer::drawImageLayer(Framebuffer& out, const View& camera, std::size_t index) {
    const content::ImageLayerView& layer = level_.imageLayers[index];
    const Image& picture = imageLayerArt_[index];
    if (!layer.visible || !(layer.opacity > 0.0f) || picture.width() <= 0 || picture.height() <= 0) return;
    const View view = parallaxView(camera, layer.parallax);
    const int w = picture.width();
    const int h = picture.height();
    // Screen position of the picture's top-left corner; a repeated axis starts at the copy that
    // covers the view's first pixel.
    const auto firstCopy = [](int at, int size) {
        // In C++ the remainder of a negative number is negative, so the size is added and the
        // remainder taken again. For size 100, -30 stays -30 and 130 becomes -70; both copies
        // cover pixel 0.
        const int r = ((at % size) + size) % size;
        return r == 0 ? 0 : r - size;
    };
    int x0 = floorToInt(layer.topLeft.x) - view.left;
    int y0 = view.top - floorToInt(layer.topLeft.y);
    if (layer.repeatX) x0 = firstCopy(x0, w);
    if (layer.repeatY) y0 = firstCopy(y0, h);
    // An axis that does not repeat gets an end one past its start, so its loop runs exactly once.
    const int x1 = layer.repeatX ? view.width : x0 + 1;
    const int y1 = layer.repeatY ? view.height : y0 + 1;
    const BlitStyle style{false, false, tintOf(layer.tint, layer.opacity), 0.0f};
    for (int y = y0; y < y1; y += h)
        for (int x = x0; x < x1; x += w)
            blitMapped(out, picture, Rect{0, 0, w, h}, Rect{x, y, w, h}, Orientation{}, style);
}

// Gathers the visible sprites of active objects and puts them in painting order. The list holds
// bare pointers into the scene, so it is rebuilt for each drawing; clearing it keeps its memory
// for the next one.
void SceneRenderer::collectSprites() {
    sprites_.clear();
    const std::vector<GameObject*>& objects = level_.scene->objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const GameObject* o = objects[i];
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            const auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get());
            if (!sprite || !sprite->enabled || !sprite->visible) continue;
            sprites_.push_back(SpriteEntry{sprite, sprite->sortingOrder, o->worldDepth(), static_cast<std::uint32_t>(i)});
        }
    }
    // Farther (larger depth) first; the scene index makes the order total, so it never varies.
    std::sort(sprites_.begin(), sprites_.end(), [](const SpriteEntry& a, const SpriteEntry& b) {
        // The sorting order outranks depth: a sprite with a higher order covers one with a lower
        // order, however near that one is.
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sceneIndex < b.sceneIndex;
    });
}

// Picks the picture, works out a whole-pixel rectangle and an orientation from the world
// transform, and hands both to blitMapped. A sprite without an image name becomes a filled block,
// and a name that cannot be drawn becomes an outline.
void SceneRenderer::drawSprite(Framebuffer& out, const View& view, const SpriteRenderer& sprite) {
    const GameObject& object = sprite.gameObject();

    // The picture: the animator's current clip frame, or the sprite's own image and frame.
    std::string_view imageName = sprite.image;
    int frame = sprite.frame;
    if (const Animator* animator = object.getComponent<Animator>()) {
        if (const AnimationClip* clip = animator->currentClip()) {
            // A clip that names no image keeps the sprite's own, but the frame number still comes
            // from the animator.
            if (!clip->image.empty()) imageName = clip->image;
            frame = animator->currentFrame();
        }
    }

    // Axis-aligned placement from the world transform: scale and mirroring on each axis, or a
    // quarter turn (the axes swap). Other angles are drawn at the nearest quarter turn.
    const Affine2 m = object.worldMatrix();
    // Compares how far the axes are swapped with how far they are kept: at 30 degrees 0.5 stays
    // below 0.87 and the sprite is upright, at 60 degrees it counts as turned.
    const bool turned = std::fabs(m.b) + std::fabs(m.c) > std::fabs(m.a) + std::fabs(m.d);
    // The position is rounded down before the box is added, so the box edges do not shift against
    // each other as the object moves: x = 10.7 with a box from -8 to 8 gives 2 to 18, and so does
    // 10.2.
    const float originX = std::floor(m.tx);
    const float originY = std::floor(m.ty);
    // The pivot is a fraction of the size: 0.5 on a width of 16 gives a box from -8 to 8.
    const float x0 = -sprite.pivot.x * sprite.size.x;
    const float x1 = x0 + sprite.size.x;
    const float y0 = -sprite.pivot.y * sprite.size.y;
    const float y1 = y0 + sprite.size.y;
    float ax0, ax1, ay0, ay1; // the box in world units relative to the origin
    Orientation o;
    if (!turned) {
        ax0 = m.a * x0;
        ax1 = m.a * x1;
        ay0 = m.d * y0;
        ay1 = m.d * y1;
        o.flipX = m.a < 0.0f;
        o.flipY = m.d < 0.0f;
        // Two mirrorings cancel out, so a negative scale combined with the sprite's own flip shows
        // the picture unmirrored.
        o.flipX ^= sprite.flipX;
        o.flipY ^= sprite.flipY;
    } else {
        // World x follows the local y axis (through c) and world y the local x axis (through b).
        ax0 = m.c * y0;
        ax1 = m.c * y1;
        ay0 = m.b * x0;
        ay1 = m.b * x1;
        o.transpose = true;
        // After the swap, screen columns run along picture rows. Rows count downwards while local
        // y grows upwards, so a positive c needs the mirroring. In the same way a positive b
        // mirrors the screen rows, which run along picture columns.
        o.flipX = m.c > 0.0f;
        o.flipY = m.b > 0.0f;
        // The sprite's flips refer to the unturned picture, so they change places here.
        o.flipY ^= sprite.flipX;
        o.flipX ^= sprite.flipY;
    }
    // A negative scale reverses the ends of the box, hence min and max; the mirroring itself is
    // already in `o`.
    const int left = floorToInt(originX + std::min(ax0, ax1));
    const int right = floorToInt(originX + std::max(ax0, ax1));
    const int bottom = floorToInt(originY + std::min(ay0, ay1));
    const int top = floorToInt(originY + std::max(ay0, ay1));
    const Rect dest{left - view.left, view.top - top, right - left, top - bottom};
    if (dest.w <= 0 || dest.h <= 0) return;
    // Sprites outside the view stop before the lookup, so the file of a picture is not read for
    // them.
    if (dest.x >= view.width || dest.y >= view.height || dest.x + dest.w <= 0 || dest.y + dest.h <= 0) return;

    const BlitStyle style{false, false, tintOf(sprite.color), sprite.flashAmount};
    if (imageName.empty()) {
        // A sprite without a picture is a plain block of its colour (simple particles).
        fillRect(out, dest, applyFlash(colorOf(sprite.color), style.flash));
        return;
    }
    const Picture& picture = findPicture(imageName);
    const Image* image = nullptr;
    const SpriteSheet* sheet = nullptr;
    Rect src;
    if (!pictureFrame(picture, frame, image, src, sheet)) {
        outlineRect(out, dest, kMissingPicture);
        return;
    }
    SliceLayout slices;
    const SliceLayout* sliced = nullptr;
    if (sheet && sheet->sliced()) {
        slices.borders = sheet->slices();
        // The picture is grown to the sprite's own size, not to the screen rectangle, so a scale
        // in the transform still stretches it: a width of 48 at scale 2 is repeated to 48 and then
        // drawn 96 wide. blitMapped ignores slices that do not fit.
        slices.width = std::max(1, static_cast<int>(std::lround(std::fabs(sprite.size.x))));
        slices.height = std::max(1, static_cast<int>(std::lround(std::fabs(sprite.size.y))));
        sliced = &slices;
    }
    blitMapped(out, *image, src, dest, o, style, sliced);
}

// Overlays are drawn in scene order, without sorting, at screen pixels counted from the top left,
// so the camera does not move them.
void SceneRenderer::drawOverlays(Framebuffer& out) {
    for (const GameObject* o : level_.scene->objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            const auto* overlay = dynamic_cast<const OverlayImage*>(c.get());
            if (!overlay || !overlay->enabled) continue;
            const float alpha = groupAlpha(*o);
            // Skips an overlay that its own colour or a group above it has faded out completely.
            if (!(overlay->color.a * alpha > 0.0f)) continue;
            const Rect dest = overlay->fullScreen
                                  ? Rect{0, 0, kViewWidth, kViewHeight}
                                  : Rect{floorToInt(overlay->x), floorToInt(overlay->y),
                                         floorToInt(overlay->width), floorToInt(overlay->height)};
            if (!overlay->picture.empty()) {
                const Picture& picture = findPicture(overlay->picture);
                const Image* image = nullptr;
                const SpriteSheet* sheet = nullptr;
                Rect src;
                // When the picture cannot be found, control falls through to the plain block
                // below.
                if (pictureFrame(picture, 0, image, src, sheet)) {
                    blitMapped(out, *image, src, dest, Orientation{},
                               BlitStyle{false, false, tintOf(overlay->color, alpha), 0.0f});
                    continue;
                }
            }
            fillRect(out, dest, colorOf(overlay->color, alpha));
        }
    }
}

// Outlines the colliders first, then writes the player's state and the status line over them, so
// the text stays readable.
void SceneRenderer::drawDebug(Framebuffer& out, const View& view) {
    // The pixels of a world box, by the same rule as sprites; at least one pixel on each side.
    const auto screenRect = [&](float l, float b, float r, float t) {
        // Both edges are rounded down before subtracting. A box from 10.2 to 10.9 would get width
        // 0, and the minimum of 1 keeps it visible.
        const int left = floorToInt(l);
        const int top = floorToInt(t);
        return Rect{left - view.left, view.top - top, std::max(1, floorToInt(r) - left),
                    std::max(1, top - floorToInt(b))};
    };
    for (const GameObject* o : level_.scene->objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) {
            const auto* collider = dynamic_cast<const Collider*>(comp.get());
            if (!collider || !collider->isQueryable()) continue;
            Color color = debugColor(*collider);
            if (const auto* tiles = dynamic_cast<const TilemapCollider*>(collider)) {
                // Only the cells in view: a large map has many.
                const Vec2 origin = tiles->origin();
                const Vec2 cell = tiles->cellSize;
                if (!(cell.x > 0.0f) || !(cell.y > 0.0f)) continue;
                const int c0 = std::max(0, floorToInt((static_cast<float>(view.left) - origin.x) / cell.x) - 1);
                const int c1 = std::min(tiles->width - 1,
                                        floorToInt((static_cast<float>(view.left + view.width) - origin.x) / cell.x) + 1);
                const int r0 = std::max(0, floorToInt((static_cast<float>(view.bottom) - origin.y) / cell.y) - 1);
                const int r1 = std::min(tiles->height - 1,
                                        floorToInt((static_cast<float>(view.top) - origin.y) / cell.y) + 1);
                color.a = 150;
                for (int y = r0; y <= r1; ++y)
                    for (int x = c0; x <= c1; ++x)
                        if (tiles->cell(x, y)) {
                            const float l = origin.x + static_cast<float>(x) * cell.x;
                            const float b = origin.y + static_cast<float>(y) * cell.y;
                            outlineRect(out, screenRect(l, b, l + cell.x, b + cell.y), color);
                        }
                continue;
            }
            if (const auto* polygon = dynamic_cast<const PolygonCollider*>(collider)) {
                const Affine2 m = o->worldMatrix();
                for (int p = 0; p < polygon->pathCount(); ++p) {
                    const std::vector<Vec2>& path = polygon->getPath(p);
                    for (std::size_t i = 0; i < path.size(); ++i) {
                        // The collider's offset is added in local space, before the transform, so
                        // it turns and scales with the object. The modulo joins the last point
                        // back to the first.
                        const Vec2 a = m.apply(path[i] + polygon->offset);
                        const Vec2 b = m.apply(path[(i + 1) % path.size()] + polygon->offset);
                        // These are single points and not box edges, so the row is top - 1 -
                        // floor(y): with top = 280, height 279.5 falls in row 0.
                        drawLine(out, floorToInt(a.x) - view.left, view.top - 1 - floorToInt(a.y),
                                 floorToInt(b.x) - view.left, view.top - 1 - floorToInt(b.y), color);
                    }
                }
                continue;
            }
            const ColliderBox box = collider->bounds();
            const Rect r = screenRect(box.left(), box.bottom(), box.right(), box.top());
            // A trigger also gets a faint fill, drawn before the outline so that the outline keeps
            // its full colour.
            if (collider->isTrigger) fillRect(out, r, Color{color.r, color.g, color.b, 48});
            outlineRect(out, r, color);
        }
    }

    if (const Player* p = player()) {
        const char* state = Player::stateName(p->state());
        // stateName can return null, from which a string_view must not be built.
        const std::string_view text = state ? std::string_view(state) : std::string_view("?");
        const Font& font = debugFont();
        const Rect size = measureText(font, text);
        const Vec3 at = p->gameObject().position();
        // Centred on the player's position, with the text's top edge 22 pixels above it.
        const int x = floorToInt(at.x) - view.left - size.w / 2;
        const int y = view.top - floorToInt(at.y) - 22;
        fillRect(out, Rect{x - 1, y - 1, size.w + 2, size.h + 2}, Color{0, 0, 0, 140});
        drawText(out, font, x, y, text, kWhite);
    }
    // The frame number, top right, for matching pictures to trace lines; left of it the Tiled
    // tile column and row of the player's position, for writing scripts against the map.
    char text[64];
    // Marks the end of the text written so far. A number or word that does not fit is left out
    // whole and `end` stays put, so nothing is written past the buffer.
    char* end = text;
    const auto append = [&](std::int64_t v) {
        const auto r = std::to_chars(end, text + sizeof text, v);
        if (r.ec == std::errc{}) end = r.ptr;
    };
    const auto put = [&](std::string_view word) {
        if (static_cast<std::size_t>(text + sizeof text - end) < word.size()) return;
        end = std::copy(word.begin(), word.end(), end);
    };
    if (const Player* p = player(); p && level_.map && level_.map->tileWidth > 0 && level_.map->tileHeight > 0) {
        const Vec3 at = p->gameObject().position();
        // Tiled counts rows from the top, so the height is turned round: in a map 320 high, y = 40
        // with 16-pixel tiles gives 280 / 16 = 17.5, row 17. The world height stands in when no
        // Tiled height is set.
        const double h = level_.tiledHeight > 0.0 ? level_.tiledHeight : static_cast<double>(level_.worldSize.y);
        const double tiledY = h - static_cast<double>(at.y);
        put("tile ");
        // The limit keeps the conversion to an integer defined for positions far outside the map.
        append(static_cast<std::int64_t>(std::floor(std::clamp(static_cast<double>(at.x) / level_.map->tileWidth, -1e9, 1e9))));
        put(",");
        append(static_cast<std::int64_t>(std::floor(std::clamp(tiledY / level_.map->tileHeight, -1e9, 1e9))));
        put("  ");
    }
    // The scene already counts the coming frame, so the one shown is one less; before the first
    // step it stays 0 and does not wrap round.
    const std::uint64_t stepped = level_.scene->frame();
    append(static_cast<std::int64_t>(stepped > 0 ? stepped - 1 : 0));
    const std::string_view line(text, static_cast<std::size_t>(end - text));
    const Rect size = measureText(debugFont(), line);
    // Placed from the right edge of the view, so the line ends 3 pixels from it at any picture
    // width.
    drawText(out, debugFont(), view.width - size.w - 3, 3, line, Color{255, 255, 255, 200});
}

} // namespace ledge::render
