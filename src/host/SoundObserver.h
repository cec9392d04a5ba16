#pragma once
// Which sound effects a frame gives, seen from outside the game: after each step the observer
// compares what it can read of the scene (the player's state, ground flag and jump timer, hit
// points, pickups, projectiles, the spawn point, the log) with the frame before. It only reads,
// so the game plays, and traces, exactly as without sound.
//
//   jump, wall jump   the player's variable-jump timer restarts: from the ground (or within the
//                     jump grace time) a jump, otherwise a wall jump
//   spring            the same, with the spring's speed and timer
//   land              on the ground again after a few frames in the air
//   dash, swing       the player enters Dash, Attack
//   arrow             a projectile of the player's appears
//   hit, enemy death  hit points other than the player's go down; their owner dies
//   hurt              the player's hit points go down
//   die, respawn      the player enters and leaves Respawn (the glide back to the checkpoint)
//   door              the log line "Next Level"
//   checkpoint        the game manager's spawn point changes
//   potion, refill    a potion or a dash refill is used up
#include "host/Sound.h"
#include "platform/Ref.h"

#include <cstdint>
#include <vector>

namespace ledge {
class Scene;
class Player;
class Health;
class GameObject;
class HealthPotion;
class Refill;
class Projectile;
} // namespace ledge

namespace ledge::host {

class SoundObserver {
  public:
    // The scene must outlive the observer; start it right after the level is built.
    explicit SoundObserver(Scene& scene);

    // The sounds of the frame just stepped, in a fixed order (valid until the next call).
    const std::vector<Sound>& observe();

  private:
    template <class T>
    struct Watched {
        Ref<T> component;
        int value = 0;
    };
    void observePlayer();
    void observeObjects();
    void observeLevelFlow();

    Scene& scene_;
    std::vector<Sound> sounds_;
    std::size_t logSeen_ = 0;
    const GameObject* spawnPoint_ = nullptr;

    Ref<Player> player_;
    Ref<Health> playerHealth_;
    bool started_ = false;
    int state_ = 0;
    bool onGround_ = true;
    int airFrames_ = 0;
    float varJump_ = 0.0f;
    float jumpGrace_ = 0.0f;
    int health_ = 0;

    std::vector<Watched<Health>> healths_;    // value: hit points, -1 once dead
    std::vector<Watched<HealthPotion>> potions_; // value: 1 while it can be picked
    std::vector<Watched<Refill>> refills_;
    std::vector<Ref<Projectile>> projectiles_; // those of the frame before
    std::vector<Ref<Projectile>> current_;
    std::vector<Health*> foundHealths_;
    std::vector<HealthPotion*> foundPotions_;
    std::vector<Refill*> foundRefills_;
    std::vector<Projectile*> foundProjectiles_;
};

} // namespace ledge::host
