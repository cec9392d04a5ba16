#pragma once
// The level's camera: follows a target in damped whole-unit steps inside optional bounds, and adds
// plain or directional screen shakes on request. One per scene, reached through instance().
// The renderer centres the view on the camera object's position (x, y): whole units, shake included.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge {

class PixelCameraController : public Component {
public:
    LEDGE_COMPONENT(PixelCameraController)

    Ref<GameObject> m_Target;    // followed object; the object tagged "Player" when empty at activation
    std::int32_t m_XOffset = 0;  // added to the target's x before following
    std::int32_t m_YOffset = 0;  // added to the target's y before following
    float m_DampTime = 0.4f;     // seconds; each frame covers dt / m_DampTime of the distance (<= 0: at once)
    bool m_EnableBounds = false; // clamp the follow position to the bounds below
    std::int32_t m_MinY = 0;
    std::int32_t m_MaxY = 0;
    std::int32_t m_MinX = 0;
    std::int32_t m_MaxX = 0;

    // The registered camera of this scene, or nullptr when none is registered or it has been destroyed.
    static PixelCameraController* instance(const Scene& scene);

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
    void describe(Describer& d) override {
        d.about("the camera: damped follow and screen shakes");
        d.field("m_Target", m_Target, "followed object (empty: the object tagged Player)");
        d.field("m_XOffset", m_XOffset, "added to the target's x, units (positive: right)");
        d.field("m_YOffset", m_YOffset, "added to the target's y, units (positive: up)");
        d.field("m_DampTime", m_DampTime, "damping time, s (0 or less: at once)");
        // The prefab keeps the view inside the map unless the level sets the bounds.
        d.field("m_EnableBounds", m_EnableBounds, "clamp the follow position to the bounds", Opt().fromPrefab());
        d.field("m_MinY", m_MinY, "lowest follow y, units", Opt().fromPrefab());
        d.field("m_MaxY", m_MaxY, "highest follow y, units", Opt().fromPrefab());
        d.field("m_MinX", m_MinX, "lowest follow x, units", Opt().fromPrefab());
        d.field("m_MaxX", m_MaxX, "highest follow x, units", Opt().fromPrefab());
        d.operation("Shake", *this, &PixelCameraController::Shake, "a random shake for the given seconds");
        d.operation("StopShake", *this, &PixelCameraController::StopShake, "ends the shake");
    }

    // Random shake for at least `time` seconds; a running shake is never shortened.
    void Shake(float time);
    // Shake swinging along `dir` (against it first) for at least `time` seconds.
    void DirectionalShake(Vec2 dir, float time);
    // Ends the shake; the offset is gone from the next frame step.
    void StopShake();
    // True in the frame whose game time has crossed a whole multiple of `interval`.
    bool OnInterval(float interval) const;

    // Between frames: the follow position without the shake, the current offset, the shake time left.
    Vec2 followPosition() const { return cameraPreShake; }
    Vec2 shakeOffset() const { return shakeVector; }
    float shakeTimeLeft() const { return shakeTimer; }

private:
    void updateShake(float dt);
    Vec2 plainShakeOffset(int strength) const;
    Vec2 directionalShakeOffset(int strength);
    void follow(float dt);
    float followAxis(float current, float targetCoord, std::int32_t offset, std::int32_t lo, std::int32_t hi,
                     float dt) const;

    Vec2 cameraPreShake;
    Vec2 shakeVector;
    Vec2 shakeDirection;
    std::int32_t lastDirectionalShake = 0;
    float shakeTimer = 0.0f;
    Vec2 Position;
};

} // namespace ledge
