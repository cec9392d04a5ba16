#pragma once
// The level's camera: follows a target in damped whole-unit steps inside optional bounds, and adds
// plain or directional screen shakes on request. Reached through instance().
#include <cstdint>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge {

class PixelCameraController : public Component {
public:
    LEDGE_COMPONENT(PixelCameraController)

    Ref<GameObject> m_Target;
    std::int32_t m_XOffset = 0;
    std::int32_t m_YOffset = 0;
    float m_DampTime = 0.4f;
    bool m_EnableBounds = false;
    std::int32_t m_MinY = 0;
    std::int32_t m_MaxY = 0;
    std::int32_t m_MinX = 0;
    std::int32_t m_MaxX = 0;

    static PixelCameraController* instance(const Scene& scene) {
        return scene.singleton<PixelCameraController>().get();
    }

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
    void remapRefs(const CloneMap& map) override { m_Target.remap(map); }
    bool call(std::string_view operation, const EventArg& arg) override;

    void Shake(float time);
    void DirectionalShake(Vec2 dir, float time);
    void StopShake();
    bool OnInterval(float interval) const;

    Vec2 followPosition() const { return Position; }
    Vec2 shakeOffset() const { return shakeVector; }
    float shakeTimeLeft() const { return shakeTimer; }

private:
    Vec2 cameraPreShake;
    Vec2 shakeVector;
    Vec2 shakeDirection;
    std::int32_t lastDirectionalShake = 0;
    float shakeTimer = 0.0f;
    Vec2 Position;
    Random shakeRandom_; // seeded from the scene's tick count at activation
};

} // namespace ledge
