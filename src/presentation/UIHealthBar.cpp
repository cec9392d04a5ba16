#include "presentation/UIHealthBar.h"

#include "platform/GameObject.h"

namespace ledge {

void UIHealthBar::create() {
    UIHealthBar* registered = instance(scene());
    if (!registered) scene().setSingleton(this);
    else if (&registered->gameObject() != &gameObject()) gameObject().destroy();
}

bool UIHealthBar::call(std::string_view operation, const EventArg& arg) {
    if (operation == "setHealthBar") setHealthBar(arg.i);
    else if (operation == "SetVisible") SetVisible();
    else if (operation == "SetInVisible") SetInVisible();
    else return false;
    return true;
}

void UIHealthBar::setHealthBar(int health) { shown_ = health; }
void UIHealthBar::SetVisible() {}
void UIHealthBar::SetInVisible() {}

} // namespace ledge
