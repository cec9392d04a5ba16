#pragma once
#include <cstdint>

namespace ledge {

struct EnumInfo;

// Direction something faces, used as a sign.
enum class Facings : std::int32_t { None = 0, Right = 1, Left = -1 };

constexpr int sign(Facings f) { return static_cast<int>(f); }

// The names level data gives the facings.
const EnumInfo& facingNames();

} // namespace ledge
