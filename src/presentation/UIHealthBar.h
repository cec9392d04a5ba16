#pragma once
// The heart display: shows the player's hit points as hearts. Single instance per scene.
#include "platform/Component.h"
#include "platform/Scene.h"

namespace ledge {

class UIHealthBar : public Component {
public:
    LEDGE_COMPONENT(UIHealthBar)

    static UIHealthBar* instance(const Scene& scene) { return scene.singleton<UIHealthBar>().get(); }

    void create() override;
    bool call(std::string_view operation, const EventArg& arg) override;

    void setHealthBar(int health);
    void SetVisible();
    void SetInVisible();

    int shownHealth() const { return shown_; }

private:
    int shown_ = 0;
};

} // namespace ledge
