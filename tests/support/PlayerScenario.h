#pragma once
// A player built the way a level builds it, driven frame by frame with held inputs, with a record of
// every frame to assert on.
//
//   Scene scene;
//   AsciiLevel level = buildAsciiLevel(scene, rows);
//   PlayerScenario p(scene, level.feet('P'));
//   p.hold({.x = 1}, 30);                 // run right for 30 frames
//   p.hold({.x = 1, .jump = true}, 20);   // "Jump" is pressed on the first of these frames only
//   EXPECT_EQ(p.last().state, Player::States::Normal);
//
// A button counts as pressed in a frame when it is held then and was not held in the frame before,
// so two presses in a row need a frame without the button between them.
#include <cstdint>
#include <string>
#include <vector>

#include "combat/Health.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"
#include "player/Player.h"

namespace ledge::test {

// What the user holds during one frame. x and y are the directions (-1, 0 or +1, up is +1).
struct PlayerInput {
    int x = 0;
    int y = 0;
    bool jump = false; // button "Jump"
    bool dash = false; // button "Dash"
    bool shoot = false;
    bool roar = false;
    bool leap = false;
};

// The player as it was at the end of one frame.
struct PlayerFrame {
    std::uint64_t frame = 0; // the scene's frame number
    Vec2 position;           // the player object's position
    Vec2 feet;               // bottom centre of the current collider box
    Vec2 speed;
    Player::States state = Player::States::Normal;
    std::string stateName;
    Facings facing = Facings::None;
    bool onGround = false;
    std::string animation; // the animator's current state
    Vec2 spriteScale;
    std::vector<std::string> log; // lines written during the frame
};

struct PlayerScenarioOptions {
    Facings facing = Facings::Right;
    // Also give the player a lower box for ducking (myNormalCollider / myDuckingCollider).
    bool duckingBox = false;
};

class PlayerScenario {
  public:
    // The standing box: 8 wide, 14 tall, its centre 2 units below the object's position. A ledge
    // pull-up moves the player by (10, 16) without a probe; with this box it ends exactly on the
    // ledge's top (the hang leaves the box top 2 units below the corner).
    static constexpr Vec2 kBoxSize{8.0f, 14.0f};
    static constexpr Vec2 kBoxOffset{0.0f, -2.0f};
    // The ducking box (with duckingBox): same width and bottom edge, 8 tall.
    static constexpr Vec2 kDuckBoxSize{8.0f, 8.0f};
    static constexpr Vec2 kDuckBoxOffset{0.0f, -5.0f};
    // The attack clips ("Attack", "Shoot") last this long; their last event ends the attack.
    static constexpr float kAttackClipLength = 0.4f;

    // Builds the player with the bottom centre of its box at `feet` and runs its creation. It is
    // activated by the first step, like every object of a level.
    PlayerScenario(Scene& scene, Vec2 feet, PlayerScenarioOptions options = {});

    // Steps one frame with `input` held; returns a copy of that frame's record (a copy, since the
    // record grows and a reference into it would dangle).
    PlayerFrame step(const PlayerInput& input = {});
    // Steps `frames` frames with `input` held; returns the last record (the previous one for 0).
    PlayerFrame hold(const PlayerInput& input, int frames);
    // Steps until `done` holds for the latest record or `maxFrames` frames have passed; returns
    // whether it held.
    template <class Pred> bool stepUntil(const PlayerInput& input, int maxFrames, Pred done) {
        for (int i = 0; i < maxFrames; ++i)
            if (done(step(input))) return true;
        return false;
    }

    PlayerFrame last() const;
    const std::vector<PlayerFrame>& frames() const { return frames_; }
    void clearRecord() { frames_.clear(); }
    // Bottom centre of the player's current collider box.
    Vec2 feet() const;
    // Places the player with its box's bottom centre at `feet` (speed and timers untouched).
    void placeFeet(Vec2 feet);

    Scene& scene;
    GameObject& object;
    Player& player;
    BoxCollider& box;
    BoxCollider* duckBox = nullptr;
    Health& health;
    GameObject& sprite;
    Animator& animator;

  private:
    PlayerFrame record();

    std::vector<PlayerFrame> frames_;
    PlayerInput previous_;
    PlayerFrame empty_;
};

// The player's animation clips: "Attack" and "Shoot" (no loop, kAttackClipLength long, their last
// event calls "PlayerBackToNormalState") and looping one-frame clips for the other states.
std::shared_ptr<const AnimationSet> playerAnimationSet();

} // namespace ledge::test
