/*
 * Builds a complete player (colliders, body, health, sprite, animator) in a scene and drives it
 * one frame at a time. Each step writes the held input to the player and the scene, runs the scene
 * once, then stores a snapshot with the log lines of that frame. The previous input is kept
 * between steps to tell a new button press from a held one.
 */
#include "support/PlayerScenario.h"

#include <memory>

#include "level/CollisionLayers.h"
#include "platform/Rigidbody.h"
#include "platform/Sprite.h"
#include "player/AnimatorEvents.h"
#include "support/AsciiLevel.h"

namespace ledge::test {

namespace {

AnimationClip clip(std::string name, int frames, float frameTime, bool loop) {
    AnimationClip c;
    c.name = std::move(name);
    c.image = "player";
    for (int i = 0; i < frames; ++i) {
        c.frames.push_back(i);
        c.frameDurations.push_back(frameTime);
    }
    c.loop = loop;
    return c;
}

// Four frames of 0.1 s make 0.4 s, and the event sits at the very end of the clip. The clip does
// not loop, so the event is what hands control back to the normal state.
AnimationClip attackClip(std::string name) {
    AnimationClip c = clip(std::move(name), 4, PlayerScenario::kAttackClipLength / 4.0f, false);
    c.events.push_back({c.length(), "PlayerBackToNormalState", {}});
    return c;
}

// Works back from the feet to the object's position: for feet at y = 16 the object goes to 16 + 7
// + 2 = 25, which puts the box centre at 23 and its bottom edge at 16.
GameObject& buildPlayerObject(Scene& scene, Vec2 feet) {
    GameObject& o = scene.createObject("player");
    o.tag = "Player";
    o.layer = Layer::Default;
    const Vec2 box = PlayerScenario::kBoxSize;
    const Vec2 offset = PlayerScenario::kBoxOffset;
    o.setPosition(Vec2{feet.x, feet.y + box.y * 0.5f - offset.y});
    return o;
}

BoxCollider& addBoxCollider(GameObject& o, Vec2 size, Vec2 offset) {
    BoxCollider& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.offset = offset;
    return c;
}

} // namespace

std::shared_ptr<const AnimationSet> playerAnimationSet() {
    auto set = std::make_shared<AnimationSet>();
    set->clips.push_back(attackClip("Attack"));
    set->clips.push_back(attackClip("Shoot"));
    for (const char* name : {"Idle", "Run", "Push", "Jump", "Fall", "WallSlide", "Dash", "Ducking",
                             "LadderClimb", "LedgeHang", "LedgeClimb"})
        set->clips.push_back(clip(name, 2, 0.1f, true));
    return set;
}

// Members are initialised in the order the header declares them, and the lambdas here rely on it:
// the player needs the object, duckBox reads a field of the player, and the animator is added to
// the sprite object. Reordering the declarations would use references before they are bound.
PlayerScenario::PlayerScenario(Scene& scene_, Vec2 feetAt, PlayerScenarioOptions options)
    : scene(scene_), object(buildPlayerObject(scene_, feetAt)), player([&]() -> Player& {
          // Added before the ducking box, because the box member is later looked up by type alone.
          BoxCollider& normal = addBoxCollider(object, kBoxSize, kBoxOffset);
          BoxCollider* ducking = nullptr;
          if (options.duckingBox) {
              ducking = &addBoxCollider(object, kDuckBoxSize, kDuckBoxOffset);
              // Both boxes share a bottom edge and would overlap, so the player starts with only
              // the standing one enabled.
              ducking->enabled = false;
          }
          object.addComponent<Rigidbody>();
          Player& p = object.addComponent<Player>();
          p.solid_layer = kSolid;
          p.oneway_layer = kOneWay;
          p.ladder_layer = kLadder;
          p.canPushBlock = true;
          p.Facing = options.facing;
          p.myCollider = &normal;
          if (options.duckingBox) {
              p.myNormalCollider = &normal;
              p.myDuckingCollider = ducking;
          }
          return p;
      }()),
      box(*object.getComponent<BoxCollider>()), duckBox(player.myDuckingCollider.get()),
      health([&]() -> Health& {
          Health& h = object.addComponent<Health>();
          h.maxHealth = 3;
          h.becomeInvincibleOnHit = true;
          return h;
      }()),
      sprite(scene_.createObject("sprite", &object)), animator([&]() -> Animator& {
          // Feet of the 16-unit picture on the box's bottom edge.
          sprite.setLocalPosition(Vec3(0.0f, kBoxOffset.y - kBoxSize.y * 0.5f + 8.0f, 0.0f));
          SpriteRenderer& r = sprite.addComponent<SpriteRenderer>();
          r.image = "player";
          Animator& a = sprite.addComponent<Animator>();
          a.clips = playerAnimationSet();
          a.defaultState = "Idle";
          sprite.addComponent<AnimatorEvents>();
          return a;
      }()) {
    // These links can be set only now that the sprite and animator exist, and they must be in
    // place before creation runs.
    player.SpriteHolder = &sprite;
    player.animator = &animator;
    scene.runCreation();
}

PlayerFrame PlayerScenario::record() {
    PlayerFrame f;
    // The scene's counter has already moved on when this is called, so the frame just run is one
    // less. Calling it before the first step would wrap below zero.
    f.frame = scene.frame() - 1;
    f.position = object.position().xy();
    f.feet = feet();
    f.speed = player.Speed;
    f.state = player.state();
    f.stateName = Player::stateName(f.state);
    f.facing = player.Facing;
    f.onGround = player.onGround;
    f.animation = animator.currentState();
    f.spriteScale = player.SpriteScale;
    return f;
}

// Shoot, Roar and Leap are passed on as held, frame after frame; only Jump and Dash get a separate
// pressed flag.
PlayerFrame PlayerScenario::step(const PlayerInput& in) {
    player.HorizontalInput = in.x;
    player.VerticalInput = in.y;
    player.Shoot = in.shoot;
    player.Roar = in.roar;
    player.Leap = in.leap;
    // The last argument is the press: with jump held for 20 frames it is true on the first and
    // false on the other 19.
    scene.input().setButton("Jump", in.jump, in.jump && !previous_.jump);
    scene.input().setButton("Dash", in.dash, in.dash && !previous_.dash);
    // Must come after both setButton calls, which compare against the frame before.
    previous_ = in;

    // Remembering the size lets the loop below copy just the lines this step adds.
    const std::size_t logBefore = scene.log().lines().size();
    scene.step();
    scene.input().clearPresses();

    PlayerFrame f = record();
    const auto& lines = scene.log().lines();
    for (std::size_t i = logBefore; i < lines.size(); ++i)
        f.log.push_back(lines[i].text);
    frames_.push_back(std::move(f));
    return frames_.back();
}

PlayerFrame PlayerScenario::hold(const PlayerInput& in, int frames) {
    for (int i = 0; i < frames; ++i)
        step(in);
    return last();
}

// With nothing recorded yet, or after clearRecord, this is a default record and not an error.
PlayerFrame PlayerScenario::last() const {
    return frames_.empty() ? empty_ : frames_.back();
}

// Follows whichever box the player currently uses, and falls back to the object's position when
// there is none.
Vec2 PlayerScenario::feet() const {
    ColliderBox b;
    if (!player.colliderBox(b)) return object.position().xy();
    return {b.center.x, b.bottom()};
}

// Moves the object by the distance between the current and wanted feet, so box sizes and offsets
// need no handling: with feet at (56, 16) and the object at (56, 25), a target of (100, 32) moves
// it to (100, 41).
void PlayerScenario::placeFeet(Vec2 at) {
    const Vec2 now = feet();
    const Vec3 p = object.position();
    object.setPosition(Vec2{p.x + at.x - now.x, p.y + at.y - now.y});
}

} // namespace ledge::test
