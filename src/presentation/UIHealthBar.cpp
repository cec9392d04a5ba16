#include "presentation/UIHealthBar.h"

#include "platform/GameObject.h"

namespace ledge {

UIHealthBar* UIHealthBar::instance(const Scene& scene) {
    UIHealthBar* bar = scene.singleton<UIHealthBar>().get();
    // A bar destroyed this frame is already gone for everyone, such as the next level's bar.
    if (bar && bar->gameObject().isDestroyed()) return nullptr;
    return bar;
}

void UIHealthBar::create() {
    UIHealthBar* registered = instance(scene());
    if (!registered) scene().setSingleton(this);
    else if (&registered->gameObject() != &gameObject()) gameObject().destroy();
    // Even a copy about to go looks up its group, as every bar does at creation.
    if (!myCG) myCG.reset(gameObject().getComponent<OverlayGroup>());
    if (!myCG) log("There is no canvas group attached to the healthbar");
}

void UIHealthBar::setHealthBar(int amount) {
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        OverlayImage* slot = hearts[i].get();
        if (!slot) continue;
        const bool full = static_cast<long long>(i) < amount;
        const std::string& wanted = full ? redHeart : greyHeart;
        if (slot->picture != wanted) slot->picture = wanted;
    }
}

void UIHealthBar::SetVisible() {
    if (OverlayGroup* group = myCG.get()) group->alpha = 1.0f;
}

void UIHealthBar::SetInVisible() {
    if (OverlayGroup* group = myCG.get()) group->alpha = 0.0f;
}

} // namespace ledge
