#pragma once
// Counts heap allocations made through the global operator new in this program, so a benchmark can
// report how many allocations its frame makes.
#include <cstdint>

namespace ledge::bench {

// Allocations made so far by the whole program.
std::uint64_t allocationCount();

} // namespace ledge::bench
