#pragma once
// Seedable PCG32 generator with our own uniform float and integer functions, so every standard
// library and compiler draws the same numbers from the same seed.
#include <cstdint>

namespace ledge {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { reseed(seed); }

    void reseed(std::uint64_t seed);

    std::uint32_t nextU32();

    // Uniform float in the closed interval between a and b; reversed bounds draw from the same interval.
    float range(float a, float b);

    // Uniform integer in [a, b); an empty interval gives a.
    int range(int a, int b);

    // Uniform float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

} // namespace ledge
