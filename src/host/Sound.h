#pragma once
// The sound effects the front ends play, one for each thing a player does or meets.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ledge::host {

enum class Sound {
    Jump,
    WallJump,
    Land,
    Dash,
    Swing, // the melee attack
    Arrow,
    Hit,   // a hit on an enemy (anything with hit points but the player)
    Hurt,  // the player loses hit points
    Die,
    Respawn,
    Checkpoint,
    Potion,
    Refill,
    Spring,
    Door,
    EnemyDeath,
};
inline constexpr std::size_t kSoundCount = 16;

// The effect's name in assets/sound/effects.txt ("jump", "walljump", "enemydeath", ...).
std::string_view soundName(Sound sound);
std::optional<Sound> soundNamed(std::string_view name);

} // namespace ledge::host
