#include "host/ShortestFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace ledge::host {
namespace {

std::string standard(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string portable(float value) {
    char text[64];
    const auto result = toCharsShortestPortable(text, text + sizeof text, value);
    EXPECT_EQ(result.ec, std::errc{});
    return std::string(text, result.ptr);
}

// The browser build writes trace numbers with the portable form; a single differing digit would
// change every trace hash, so it is held to the standard library's text over a wide sample.
TEST(ShortestFloatTest, PortableFormMatchesTheStandardLibrary) {
    int mismatches = 0;
    auto check = [&](float value) {
        if (!std::isfinite(value)) return;
        if (portable(value) != standard(value) && ++mismatches <= 10)
            ADD_FAILURE() << std::bit_cast<std::uint32_t>(value) << ": " << portable(value) << " vs " << standard(value);
    };
    // Every power of two and its neighbours: their rounding intervals are lopsided.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        check(p);
        check(std::nextafter(p, 0.0f));
        check(std::nextafter(p, INFINITY));
        check(-p);
    }
    // A spread over every exponent.
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 16411) check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    // Values a trace is full of: whole and half pixels, speeds, timers.
    for (int i = -5000; i <= 5000; ++i) {
        check(static_cast<float>(i) * 0.5f);
        check(static_cast<float>(i) / 60.0f);
        check(static_cast<float>(i) * 0.1f);
    }
    check(0.0f);
    check(-0.0f);
    check(1e10f);
    check(123456789.0f);
}

TEST(ShortestFloatTest, ReportsTooSmallABuffer) {
    char text[3];
    EXPECT_EQ(toCharsShortestPortable(text, text + sizeof text, 0.125f).ec, std::errc::value_too_large);
    EXPECT_EQ(toCharsShortestPortable(text, text + sizeof text, 1.5f).ec, std::errc{});
}

} // namespace
} // namespace ledge::host
