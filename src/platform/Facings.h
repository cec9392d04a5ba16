#pragma once
#include <cstdint>

namespace ledge {

// Direction something faces, used as a sign.
enum class Facings : std::int32_t { None = 0, Right = 1, Left = -1 };

constexpr int sign(Facings f) { return static_cast<int>(f); }

} // namespace ledge
