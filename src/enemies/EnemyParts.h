#pragma once
// Pieces the two enemies share word for word: the touch damage and the sprite update's scale and
// animation steps. Each missing reference is reported once per enemy and its step skipped.
#include <cstdint>
#include <string_view>

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Facings.h"
#include "platform/GameObject.h"
#include "platform/Vec2.h"

namespace ledge {

class Health;

namespace enemy {

// logOnce slots the shared pieces use on the enemy component.
enum LogOnce : unsigned { kNoHealth = 0, kNoPlayerHealth = 1, kNoSpriteHolder = 2, kNoAnimator = 3 };

// The enemy's own Health, or nullptr with one log line.
Health* ownHealth(Component& enemy);

// Hurts the player behind `other` by `damage`: only a "Player"-tagged collider whose object has a
// Player not in Respawn, and only while the enemy's own Health is alive.
void touchPlayer(Component& enemy, Collider& other, std::int32_t damage);

// Relaxes `spriteScale` toward (1, 1) by 0.04 per frame, applies it to the sprite holder and mirrors
// the enemy's object by -facing.
void updateScale(Component& enemy, Vec2& spriteScale, GameObject* spriteHolder, Facings facing);

// Plays `wanted` unless it is already the animator's state.
void playAnimation(Component& enemy, Animator* animator, std::string_view wanted);

} // namespace enemy
} // namespace ledge
