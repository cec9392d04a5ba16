#pragma once
// The heart display: one overlay image per hit point slot, showing a full or an empty heart, and an
// opacity group that hides or shows the whole bar. One per scene, reached through instance().
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Overlay.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

namespace ledge {

class UIHealthBar : public Component {
public:
    LEDGE_COMPONENT(UIHealthBar)

    std::string redHeart;                 // picture of a full heart
    std::string greyHeart;                // picture of an empty heart
    std::vector<Ref<OverlayImage>> hearts; // slots in display order; slot i shows hit point i + 1
    Ref<OverlayGroup> myCG;               // opacity of the whole bar; the group on this object when empty

    // The registered bar of this scene, or nullptr when none is registered or it has been destroyed.
    static UIHealthBar* instance(const Scene& scene);

    void create() override;
    void describe(Describer& d) override {
        d.about("the heart display");
        d.field("redHeart", redHeart, "picture of a full heart");
        d.field("greyHeart", greyHeart, "picture of an empty heart");
        d.field("myCG", myCG, "the group whose opacity shows and hides the bar (else the object's own)");
        d.reference("hearts", hearts);
        d.operation("setHealthBar", *this, &UIHealthBar::setHealthBar, "shows this many full hearts");
        d.operation("SetVisible", *this, &UIHealthBar::SetVisible, "shows the bar");
        d.operation("SetInVisible", *this, &UIHealthBar::SetInVisible, "hides the bar");
    }

    // Shows `amount` full hearts followed by empty ones.
    void setHealthBar(int amount);
    // Opacity of the bar = 1.
    void SetVisible();
    // Opacity of the bar = 0.
    void SetInVisible();
};

} // namespace ledge
