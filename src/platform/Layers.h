#pragma once
// Collision layers (0-31) and layer sets. The engine knows layers by number only; the names the game
// gives them are in level/CollisionLayers.h.
#include <cstdint>

namespace ledge {

using LayerMask = std::uint32_t;

namespace Layer {
inline constexpr int Count = 32; // layers 0-31; the game names its own (level/CollisionLayers.h)
} // namespace Layer

constexpr LayerMask layerBit(int layer) {
    return (layer >= 0 && layer < Layer::Count) ? (LayerMask{1} << layer) : LayerMask{0};
}

// A collider matches a layer set when its layer is in the set.
constexpr bool inLayerMask(int layer, LayerMask mask) { return (mask & layerBit(layer)) != 0; }

} // namespace ledge
