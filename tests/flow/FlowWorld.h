#pragma once
// Small builders for the level-flow tests: the manager, the camera, trigger areas and the level
// objects placed on them, moving solids and bumpers, and a component that records the named
// operations an event list or a delayed call sends it.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "level/Checkpoint.h"
#include "level/CollisionLayers.h"
#include "level/Door.h"
#include "level/GameManager.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "level/Spike.h"
#include "level/Spring.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "presentation/PixelCameraController.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingBlock.h"
#include "solids/MovingPlatform.h"
#include "support/AsciiLevel.h"

namespace ledge::test {

constexpr LayerMask kActors = layerBit(Layer::Default);
constexpr LayerMask kBumpers = layerBit(Layer::Bumper);

// Records every named operation it receives, with the frame it arrived in.
class Recorder : public Component {
  public:
    LEDGE_COMPONENT(Recorder)
    struct Call {
        std::string operation;
        std::uint64_t frame;
    };
    std::vector<Call> calls;

    bool call(std::string_view operation, const EventArg&) override {
        calls.push_back({std::string(operation), scene().frame()});
        return true;
    }
    std::size_t count(std::string_view operation) const {
        std::size_t n = 0;
        for (const Call& c : calls)
            n += c.operation == operation ? 1 : 0;
        return n;
    }
};

// Long one-picture clips under the given names, so an animator's state time keeps growing.
inline std::shared_ptr<const AnimationSet> clipsNamed(std::initializer_list<const char*> names) {
    auto set = std::make_shared<AnimationSet>();
    for (const char* name : names) {
        AnimationClip c;
        c.name = name;
        c.frames = {0};
        c.frameDurations = {10.0f};
        set->clips.push_back(c);
    }
    return set;
}

inline Recorder& addRecorder(Scene& scene) {
    GameObject& o = scene.createObject("recorder");
    Recorder& r = o.addComponent<Recorder>();
    scene.runCreation();
    return r;
}

// An object at `position` that only marks a place (a spawn point).
inline GameObject& addPoint(Scene& scene, Vec2 position, std::string name = "point") {
    GameObject& o = scene.createObject(std::move(name));
    o.setPosition(position);
    return o;
}

inline GameManager& addManager(Scene& scene, GameObject* spawn = nullptr) {
    GameObject& o = scene.createObject("game manager");
    GameManager& gm = o.addComponent<GameManager>();
    gm.TileSize = {16.0f, 16.0f};
    if (spawn) gm.LevelSpawnPoint = spawn;
    scene.runCreation();
    return gm;
}

inline PixelCameraController& addCamera(Scene& scene) {
    GameObject& o = scene.createObject("camera");
    PixelCameraController& cam = o.addComponent<PixelCameraController>();
    scene.runCreation();
    return cam;
}

// A trigger area of `size` centred on `center`, on the trigger layer. Creation is left to the
// caller, so components added afterwards see their object complete.
inline GameObject& addTriggerArea(Scene& scene, Vec2 center, Vec2 size, std::string name) {
    GameObject& o = scene.createObject(std::move(name));
    o.layer = Layer::Trigger;
    o.setPosition(center);
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

inline Checkpoint& addCheckpoint(Scene& scene, Vec2 center, GameObject* spawn, bool withAnimator = true) {
    GameObject& o = addTriggerArea(scene, center, {16.0f, 16.0f}, "checkpoint");
    if (withAnimator) o.addComponent<Animator>().clips = clipsNamed({"Enabled", "Disabled"});
    Checkpoint& c = o.addComponent<Checkpoint>();
    if (spawn) c.SpawnPoint = spawn;
    scene.runCreation();
    return c;
}

inline Door& addDoor(Scene& scene, Vec2 center) {
    Door& d = addTriggerArea(scene, center, {16.0f, 16.0f}, "door").addComponent<Door>();
    scene.runCreation();
    return d;
}

inline Spike& addSpike(Scene& scene, Vec2 center, Vec2 size, Spike::Directions direction) {
    GameObject& o = addTriggerArea(scene, center, size, "spike");
    o.addComponent<SpriteRenderer>();
    Spike& s = o.addComponent<Spike>();
    s.direction = direction;
    scene.runCreation();
    return s;
}

inline Spring& addSpring(Scene& scene, Vec2 center, Vec2 size) {
    GameObject& o = addTriggerArea(scene, center, size, "spring");
    Spring& s = o.addComponent<Spring>();
    s.animator = &o.addComponent<Animator>();
    s.animator->clips = clipsNamed({"Spring-Bounce"});
    scene.runCreation();
    return s;
}

inline Refill& addRefill(Scene& scene, Vec2 center) {
    GameObject& o = addTriggerArea(scene, center, {8.0f, 8.0f}, "refill");
    o.addComponent<SpriteRenderer>();
    Refill& r = o.addComponent<Refill>();
    scene.runCreation();
    return r;
}

inline HealthPotion& addPotion(Scene& scene, Vec2 center) {
    HealthPotion& p = addTriggerArea(scene, center, {8.0f, 8.0f}, "potion").addComponent<HealthPotion>();
    scene.runCreation();
    return p;
}

// A box on the bumper layer.
inline GameObject& addBumper(Scene& scene, Vec2 center, Vec2 size) {
    return addBox(scene, center, size, Layer::Bumper, "bumper");
}

// A moving solid of type T (MovingPlatform or MovingBlock) on the solid layer, with a sprite holder
// child; it searches the actors' layer and turns at bumpers.
template <class T> T& addMovingSolid(Scene& scene, Vec2 center, Vec2 size, Vec2 speed) {
    GameObject& o = scene.createObject("moving solid");
    o.layer = Layer::Solid;
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    GameObject& holder = scene.createObject("sprite holder", &o);
    T& solid = o.template addComponent<T>();
    solid.Speed = speed;
    solid.SpriteHolder = &holder;
    solid.bumper_layer = kBumpers;
    solid.entities_layer = kActors;
    scene.runCreation();
    return solid;
}

inline FallingPlatform& addFallingPlatform(Scene& scene, Vec2 center, Vec2 size) {
    GameObject& o = scene.createObject("falling platform");
    o.layer = Layer::Solid;
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    scene.createObject("sprite", &o).addComponent<Animator>().clips = clipsNamed({"Fall", "Idle"});
    FallingPlatform& p = o.addComponent<FallingPlatform>();
    scene.runCreation();
    return p;
}

inline Vec2 pos(const GameObject& o) {
    return o.position().xy();
}
inline Vec2 pos(const Component& c) {
    return c.gameObject().position().xy();
}

// Lines of the log, in order.
inline std::vector<std::string> logLines(Scene& scene) {
    std::vector<std::string> out;
    for (const Log::Line& l : scene.log().lines())
        out.push_back(l.text);
    return out;
}

} // namespace ledge::test
