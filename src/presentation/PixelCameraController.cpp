#include "presentation/PixelCameraController.h"

#include <cmath>

#include "platform/Random.h"

// Frame step: drop last frame's shake, update the shake offset at 0.04 s intervals, then move the
// follow position a damped, truncated step toward the target. Late step: add the offset, floor to
// whole units and place the camera object there at depth -10.

namespace ledge {

namespace {

constexpr float kShakeInterval = 0.04f;

float roundHalfEven(float v) { return std::nearbyint(v); }

float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

} // namespace

PixelCameraController* PixelCameraController::instance(const Scene& scene) {
    PixelCameraController* camera = scene.singleton<PixelCameraController>().get();
    // A camera destroyed this frame is already gone for everyone, such as the next level's camera.
    if (camera && camera->gameObject().isDestroyed()) return nullptr;
    return camera;
}

void PixelCameraController::create() {
    PixelCameraController* registered = instance(scene());
    if (!registered) scene().setSingleton(this);
    else if (&registered->gameObject() != &gameObject()) gameObject().destroy();
}

void PixelCameraController::activate() {
    Vec3 p = gameObject().position();
    Position = {roundHalfEven(p.x), roundHalfEven(p.y)};
    cameraPreShake = Position;
    if (m_Target) return;
    for (GameObject* o : scene().objects())
        if (!o->isDestroyed() && o->activeInHierarchy() && o->tag == "Player") {
            m_Target.reset(o);
            return;
        }
    log("There is no camera target");
}

void PixelCameraController::frameStep(float dt) {
    Position = cameraPreShake;
    updateShake(dt);
    follow(dt);
}

void PixelCameraController::lateStep(float) {
    cameraPreShake = Position;
    Position = {std::floor(Position.x + shakeVector.x), std::floor(Position.y + shakeVector.y)};
    gameObject().setPosition(Vec3(Position.x, Position.y, -10.0f));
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

bool PixelCameraController::OnInterval(float interval) const {
    if (!(interval > 0.0f)) return false;
    // Game time is a double (frame count times the step), so boundaries fall on the same frames on
    // every build; the quotients truncate toward zero, as the first frame's negative one must.
    const double t = scene().time();
    const double dt = scene().deltaTime();
    const double step = interval;
    return std::trunc((t - dt) / step) < std::trunc(t / step);
}

void PixelCameraController::updateShake(float dt) {
    if (shakeTimer <= 0.0f) {
        shakeVector = {};
        return;
    }
    if (OnInterval(kShakeInterval)) {
        const int strength = static_cast<int>(std::ceil(shakeTimer * 10.0f));
        const bool plain = shakeDirection == Vec2{};
        shakeVector = plain ? plainShakeOffset(strength) : directionalShakeOffset(strength);
        if (std::fabs(shakeVector.y) > 1.0f) shakeVector.y = signOf(shakeVector.y);
    }
    shakeTimer -= dt;
}

Vec2 PixelCameraController::plainShakeOffset(int strength) const {
    // Each draw has a generator of its own seeded from the millisecond clock, so the two draws of one
    // interval normally agree. They are the offset as they stand: a plain shake moves from its first
    // interval, whatever directional shake came before.
    Random forX(scene().tickCount());
    const int x = forX.range(0, 2 * strength + 1) - strength;
    Random forY(scene().tickCount());
    const int y = forY.range(0, 2 * strength + 1) - strength;
    return {static_cast<float>(x), static_cast<float>(y)};
}

Vec2 PixelCameraController::directionalShakeOffset(int strength) {
    lastDirectionalShake = lastDirectionalShake == 0 ? 1 : -lastDirectionalShake;
    return -shakeDirection * static_cast<float>(lastDirectionalShake) * static_cast<float>(strength);
}

void PixelCameraController::follow(float dt) {
    const GameObject* target = m_Target.get();
    if (!target || target->isDestroyed()) return;
    const Vec3 t = target->position();
    Position.x = followAxis(Position.x, t.x, m_XOffset, m_MinX, m_MaxX, dt);
    Position.y = followAxis(Position.y, t.y, m_YOffset, m_MinY, m_MaxY, dt);
}

float PixelCameraController::followAxis(float current, float targetCoord, std::int32_t offset, std::int32_t lo,
                                        std::int32_t hi, float dt) const {
    const float goal = static_cast<float>(static_cast<std::int32_t>(targetCoord) + offset);
    if (current == goal) return current; // at the goal the bounds are not applied either
    // A damping time of zero or less means no damping at all, not a division by zero.
    const float fraction = m_DampTime > 0.0f ? std::fmin(1.0f, std::fmax(0.0f, dt / m_DampTime)) : 1.0f;
    float next = std::trunc(current + (goal - current) * fraction);
    if (m_EnableBounds) {
        if (next < static_cast<float>(lo)) next = static_cast<float>(lo);
        else if (next > static_cast<float>(hi)) next = static_cast<float>(hi);
    }
    return next;
}

} // namespace ledge
