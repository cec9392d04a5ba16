#pragma once
// A sprite: what the renderer draws for an object. The game sets its visibility, colour, mirroring,
// draw order and how far it flashes white.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Vec2.h"

namespace ledge {

class SpriteRenderer : public Component {
public:
    LEDGE_COMPONENT(SpriteRenderer)

    bool visible = true;
    Color color;
    bool flipX = false;
    bool flipY = false; // vertical mirroring
    int sortingOrder = 0; // draw order: higher is drawn over lower
    std::string image;    // picture or sprite sheet name, resolved by the renderer
    int frame = 0;        // picture index inside `image` when no animator drives it
    Vec2 size{16.0f, 16.0f}; // drawn size in world units
    Vec2 pivot{0.5f, 0.5f};  // fraction of the size that sits on the object's position

    void describe(Describer& d) override {
        d.about("the picture drawn for an object");
        d.field("image", image, "sprite sheet name");
        d.field("frame", frame, "picture index when no animator drives it (0 or more)", Opt().atLeast(0));
        d.field("sortingOrder", sortingOrder, "draw order: higher over lower");
        d.field("color", color, "tint");
        d.field("size", size, "drawn size, world units", Opt().fromPrefab());
        d.field("visible", visible, "drawn at all");
    }

    float flashAmount = 0.0f; // blend toward white, 0 to 1 (the sprite flasher sets it)
};

} // namespace ledge
