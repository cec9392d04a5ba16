#include "MapLayerPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Scene.h"
#include "presentation/PixelCameraController.h"
#include "render/SceneRenderer.h"

namespace ledge::tiledtest {

render::Image drawMapLayerPicture(const content::Level& level) {
    const int width = static_cast<int>(std::ceil(level.worldSize.x));
    const int height = static_cast<int>(std::ceil(level.worldSize.y));
    render::Image picture(std::max(width, 0), std::max(height, 0));
    if (width <= 0 || height <= 0) return picture;

    // The same map, layers and files; a scene with nothing to draw but a camera to aim.
    content::Level tilesOnly;
    tilesOnly.name = level.name;
    tilesOnly.files = level.files;
    tilesOnly.map = level.map;
    tilesOnly.tileLayers = level.tileLayers;
    for (content::TileLayerView& layer : tilesOnly.tileLayers) layer.parallax = Vec2{1.0f, 1.0f};
    tilesOnly.imageLayers = level.imageLayers;
    for (content::ImageLayerView& layer : tilesOnly.imageLayers) layer.parallax = Vec2{1.0f, 1.0f};
    tilesOnly.worldSize = level.worldSize;
    tilesOnly.scene = std::make_unique<Scene>();
    GameObject& camera = tilesOnly.scene->createObject("camera");
    camera.addComponent<PixelCameraController>();
    tilesOnly.scene->runCreation();

    render::SceneRenderer renderer(tilesOnly);
    render::Framebuffer view;
    // A view whose centre is (cx, cy) has its left edge at cx - 160 and its bottom at cy - 90.
    const int halfWidth = render::kViewWidth / 2;
    const int halfHeight = render::kViewHeight / 2;
    for (int bottom = 0; bottom < height; bottom += render::kViewHeight) {
        for (int left = 0; left < width; left += render::kViewWidth) {
            camera.setPosition(Vec2{static_cast<float>(left + halfWidth), static_cast<float>(bottom + halfHeight)});
            renderer.render(view);
            // Screen row 0 is world row top - 1; picture row 0 is world row height - 1.
            const int top = bottom + render::kViewHeight;
            for (int sy = 0; sy < render::kViewHeight; ++sy) {
                const int py = height - top + sy;
                if (py < 0 || py >= height) continue;
                for (int sx = 0; sx < render::kViewWidth && left + sx < width; ++sx)
                    picture.at(left + sx, py) = view.at(sx, sy);
            }
        }
    }
    return picture;
}

} // namespace ledge::tiledtest
