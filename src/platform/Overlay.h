#pragma once
// Screen overlay elements, drawn over the game view: an image with a colour and a picture, and a
// group whose opacity applies to every image below it.
#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace ledge {

class OverlayImage : public Component {
public:
    LEDGE_COMPONENT(OverlayImage)
    Color color;
    std::string picture;  // empty: a plain rectangle of `color`
    bool fullScreen = false; // covers the whole view (fades)
    float x = 0, y = 0, width = 0, height = 0; // in view pixels from the top-left when not full screen
};

class OverlayGroup : public Component {
public:
    LEDGE_COMPONENT(OverlayGroup)
    float alpha = 1.0f;
};

} // namespace ledge
