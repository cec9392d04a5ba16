/*
 * Draws 32-bit numbers from a 64-bit state and shapes them into float and integer ranges; the same
 * seed and order of calls repeat the same numbers.
 */
#include "platform/Random.h"

#include <algorithm>

namespace ledge {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to run through all 2^64 states.
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += seed;
    nextU32();
}

std::uint32_t Random::nextU32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined for this type, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::range(float a, float b) {
    if (b < a) std::swap(a, b);
    // 24 random bits over 2^24 - 1 steps reach both ends of the interval exactly.
    float u = static_cast<float>(nextU32() >> 8) / 16777215.0f;
    float v = a + (b - a) * u;
    return std::clamp(v, a, b);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // The difference is taken in 64 bits, since b - a can overflow an int.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Rejection sampling keeps every value equally likely.
    std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
    // With span 10, limit is 6: draws 0 to 5 are repeated, leaving 4294967290 values, a multiple
    // of 10.
    std::uint32_t r = nextU32();
    while (r < limit) r = nextU32();
    return static_cast<int>(static_cast<std::int64_t>(a) + (r % span));
}

} // namespace ledge
