#include "presentation/PixelCameraController.h"

namespace ledge {

void PixelCameraController::create() {
    PixelCameraController* registered = instance(scene());
    if (!registered) scene().setSingleton(this);
    else if (&registered->gameObject() != &gameObject()) gameObject().destroy();
}

void PixelCameraController::activate() {}

void PixelCameraController::frameStep(float) {}

void PixelCameraController::lateStep(float) {}

bool PixelCameraController::call(std::string_view operation, const EventArg& arg) {
    if (operation == "StopShake") StopShake();
    else if (operation == "Shake") Shake(arg.f);
    else return false;
    return true;
}

void PixelCameraController::Shake(float time) {
    shakeDirection = {};
    if (time > shakeTimer) shakeTimer = time;
}

void PixelCameraController::DirectionalShake(Vec2 dir, float time) {
    shakeDirection = dir.normalized();
    lastDirectionalShake = 0;
    if (time > shakeTimer) shakeTimer = time;
}

void PixelCameraController::StopShake() { shakeTimer = 0.0f; }

bool PixelCameraController::OnInterval(float) const { return false; }

} // namespace ledge
