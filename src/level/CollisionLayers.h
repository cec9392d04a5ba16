#pragma once
// The game's collision layers. A level may use any number 0-31; these are the ones the game's
// prefabs use and the content tools know by name.
#include "platform/Layers.h"

namespace ledge::Layer {
inline constexpr int Default = 0; // actors: the player and the enemies (falling platforms look here)
inline constexpr int Solid = 8;
inline constexpr int OneWay = 9;
inline constexpr int Ladder = 10;
inline constexpr int Bumper = 11;
inline constexpr int MovingSolid = 12;
inline constexpr int Trigger = 13;
} // namespace ledge::Layer
