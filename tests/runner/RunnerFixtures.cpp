/*
 * Supplies the scene builders and the allocation counter that the runner tests share. The replaced
 * global operators count each request that reaches them and pair malloc with free. makeTestLevel
 * turns ASCII rows into a scene and, on request, adds a map, a tile layer and an in-memory tileset
 * picture, so no asset folder is needed. The add functions then put single objects into such a
 * scene; they set the layers, sizes and links first and call runCreation last, so the returned
 * component is ready for the next scene step.
 */
#include "RunnerFixtures.h"

#include "combat/Health.h"
#include "content/TiledFiles.h"
#include "content/TiledModel.h"
#include "enemies/WormEnemy.h"
#include "level/CollisionLayers.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "presentation/PixelCameraController.h"
#include "render/Png.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingPlatform.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation of this program, so tests can check that a frame draws without one.
namespace {
// Constant-initialised, so it already holds 0 when constructors of other globals allocate before
// main.
std::atomic<std::uint64_t> gAllocations{0};
}

void* operator new(std::size_t size) {
    // Relaxed order is enough because the counter guards no other data; the addition itself is
    // still atomic across threads.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer uses them): otherwise the library's own would
// allocate what the replaced delete below frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// All delete forms end in std::free, since all the new forms above take their memory from
// std::malloc; changing one side alone would mismatch the pair.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ledge::runner_test {

// Tests take one reading before and one after the code under test and compare them; the absolute
// value depends on all that ran earlier.
std::uint64_t allocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

render::Image tilesetPicture() {
    render::Image image(32, 16, kTile0);
    // The image starts filled with the colour of tile 0, so only the right half, x 16 to 31, is
    // repainted. The markers must come after this loop, or it would overwrite the one at (16, 0).
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) image.at(x, y) = kTile1;
    image.at(0, 0) = kTileMarker;
    image.at(16, 0) = kTileMarker;
    return image;
}

std::string pngBytes(const render::Image& image) {
    ScratchDir dir;
    // writePng writes to a path, so the bytes take a detour through a scratch file and are read
    // back while dir is still in scope.
    const std::filesystem::path file = dir / "picture.png";
    render::writePng(image, file);
    return readFile(file);
}

TestLevel makeTestLevel(const std::vector<std::string>& rows, const TestLevelOptions& options) {
    TestLevel t;
    t.level.name = "test";
    t.level.scene = std::make_unique<Scene>();
    t.ascii = test::buildAsciiLevel(*t.level.scene, rows);
    // World size in pixels: 20 columns and 3 rows of 16-pixel tiles give 320 x 48.
    t.level.worldSize = {t.ascii.tile * static_cast<float>(t.ascii.width),
                         t.ascii.tile * static_cast<float>(t.ascii.height)};

    if (options.tileset) {
        auto tileset = std::make_shared<content::Tileset>();
        tileset->name = "tiles";
        tileset->tileWidth = 16;
        tileset->tileHeight = 16;
        tileset->tileCount = 2;
        // Two columns of 16 pixels must match the 32-pixel picture width below and the layout that
        // tilesetPicture paints.
        tileset->columns = 2;
        tileset->image.source = "tiles.png";
        tileset->image.width = 32;
        tileset->image.height = 16;
        auto map = std::make_shared<content::Map>();
        map->width = t.ascii.width;
        map->height = t.ascii.height;
        map->tileWidth = 16;
        map->tileHeight = 16;
        map->tilesets.push_back({1, tileset});
        t.level.map = map;
        auto files = std::make_shared<content::MemorySource>();
        files->add("tiles.png", pngBytes(tilesetPicture()));
        t.level.files = files;

        content::TileLayerView layer;
        layer.name = "ground";
        layer.width = t.ascii.width;
        layer.height = t.ascii.height;
        // The new cells are value-initialised and count as empty, so the loop writes solid cells
        // alone and the background shows through the others.
        layer.cells.resize(static_cast<std::size_t>(layer.width * layer.height));
        // Cell row 0 is the bottom row of the text, and the layer keeps the same order: in a map 6
        // cells wide, cell (2, 1) is stored at index 1 * 6 + 2 = 8.
        for (int y = 0; y < layer.height; ++y)
            for (int x = 0; x < layer.width; ++x)
                if (t.ascii.solid->cell(x, y))
                    layer.cells[static_cast<std::size_t>(y * layer.width + x)] = content::TileRef{0, 0, 0};
        t.level.tileLayers.push_back(std::move(layer));
    }

    // Without a 'P' in the rows the player stays null even when the option asks for one, so tests
    // that use it need the marker.
    if (options.player && t.ascii.markers.count('P'))
        t.player = std::make_unique<test::PlayerScenario>(*t.level.scene, t.ascii.feet('P'));
    return t;
}

WormEnemy& addWorm(Scene& scene, Vec2 feet, int maxHealth) {
    const Vec2 size{10.0f, 6.0f};
    GameObject& o = scene.createObject("worm");
    o.layer = Layer::Default;
    // The position is the middle of the box, so it lies half the height above the feet: feet at y
    // 16 put the centre at y 19.
    o.setPosition(Vec2{feet.x, feet.y + size.y * 0.5f});
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    WormEnemy& worm = o.addComponent<WormEnemy>();
    worm.solid_layer = test::kSolid;
    worm.oneway_layer = test::kOneWay;
    worm.ladder_layer = test::kLadder;
    worm.Facing = Facings::Left;
    o.addComponent<Health>().maxHealth = maxHealth;
    GameObject& sprite = scene.createObject("worm sprite", &o);
    // The sprite lives on a child object, and the worm reaches it through these two pointers,
    // which are set before runCreation.
    worm.SpriteHolder = &sprite;
    worm.animator = &sprite.addComponent<Animator>();
    scene.runCreation();
    return worm;
}

MovingPlatform& addMovingPlatform(Scene& scene, Vec2 center, Vec2 size, Vec2 speed) {
    GameObject& o = scene.createObject("lift");
    o.layer = Layer::Solid;
    // Unlike addWorm, this takes the centre of the box and not its bottom edge.
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    GameObject& holder = scene.createObject("lift sprite", &o);
    MovingPlatform& p = o.addComponent<MovingPlatform>();
    p.Speed = speed;
    p.SpriteHolder = &holder;
    p.bumper_layer = layerBit(Layer::Bumper);
    p.entities_layer = layerBit(Layer::Default);
    scene.runCreation();
    return p;
}

FallingPlatform& addFallingPlatform(Scene& scene, Vec2 center, Vec2 size) {
    GameObject& o = scene.createObject("crumbling");
    o.layer = Layer::Solid;
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    // The animator goes on a child that exists before the platform component is added; no pointer
    // to it is set here.
    scene.createObject("crumbling sprite", &o).addComponent<Animator>();
    FallingPlatform& p = o.addComponent<FallingPlatform>();
    scene.runCreation();
    return p;
}

PixelCameraController& addCamera(Scene& scene, Vec2 position) {
    GameObject& o = scene.createObject("camera");
    o.setPosition(position);
    PixelCameraController& camera = o.addComponent<PixelCameraController>();
    scene.runCreation();
    return camera;
}

} // namespace ledge::runner_test
