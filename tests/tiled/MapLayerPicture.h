#pragma once
// A picture of a level's tile and image layers over its whole map, drawn by the scene renderer
// itself: the renderer draws a copy of the level whose scene holds only a camera, view after view,
// and the views are put together. So it is the game's own layer drawing (flip flags, margins and
// spacing, offsets, opacity, repeated images, animations at time 0), over the map's background
// colour (black without one)
// as the game view always is, with parallax left out (a whole-map picture has no camera to follow).
#include "content/Level.h"
#include "render/Image.h"

namespace ledge::tiledtest {

// worldSize.x × worldSize.y pixels; the top-left pixel is the map's top-left corner, as in Tiled.
render::Image drawMapLayerPicture(const content::Level& level);

} // namespace ledge::tiledtest
