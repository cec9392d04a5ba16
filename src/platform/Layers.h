#pragma once
// Collision layers (0-31) and layer sets. The names are the ones our levels use; a level may use any
// number, these are only the defaults the content tools know by name.
#include <cstdint>

namespace ledge {

using LayerMask = std::uint32_t;

namespace Layer {
inline constexpr int Default = 0; // actors: the player and the enemies (falling platforms look here)
inline constexpr int Solid = 8;
inline constexpr int OneWay = 9;
inline constexpr int Ladder = 10;
inline constexpr int Bumper = 11;
inline constexpr int MovingSolid = 12;
inline constexpr int Trigger = 13;
inline constexpr int Count = 32;
} // namespace Layer

constexpr LayerMask layerBit(int layer) {
    return (layer >= 0 && layer < Layer::Count) ? (LayerMask{1} << layer) : LayerMask{0};
}

// A collider matches a layer set when its layer is in the set.
constexpr bool inLayerMask(int layer, LayerMask mask) { return (mask & layerBit(layer)) != 0; }

} // namespace ledge
