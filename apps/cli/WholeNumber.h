#pragma once
// Whole-number options checked on their text, so that nothing is folded into range: "-1" is not
// read as 18446744073709551615, nor a 30-digit seed as its remainder. The message gives the range
// as a person reads it ("a whole number from 1 to 100,000,000").
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace ledge::cli {

// The text of `value` with thousands separated by commas.
std::string readableNumber(std::uint64_t value);
std::string readableNumber(std::int64_t value);

// Accepts decimal digits (a leading '-' only when min < 0) whose value lies in min..max.
CLI::Validator wholeNumber(std::int64_t min, std::int64_t max);
// The same for the full unsigned 64-bit range (seeds).
CLI::Validator wholeNumberUnsigned(std::uint64_t max = UINT64_MAX);

} // namespace ledge::cli
