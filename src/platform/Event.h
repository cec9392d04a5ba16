/*
 * Carries one argument for a named operation, with factories that fill the fields matching its
 * kind.
 */
#pragma once
// Arguments of named operations (animation events, scene event lists, delayed calls).
#include <string>

#include "platform/Ref.h"

namespace ledge {

struct EventArg {
    enum class Kind { None, Int, Float, String, Object };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0.0f;
    std::string s;
    Ref<GameObject> object;

    static EventArg none() { return {}; }
    static EventArg ofInt(int v) { EventArg a; a.kind = Kind::Int; a.i = v; a.f = static_cast<float>(v); return a; }
    // Truncates toward zero: 2.7 gives 2. Out-of-range values and NaN give 0, because converting
    // them to int is undefined.
    static EventArg ofFloat(float v) { EventArg a; a.kind = Kind::Float; a.f = v; a.i = (v > -2e9f && v < 2e9f) ? static_cast<int>(v) : 0; return a; }
    static EventArg ofString(std::string v) { EventArg a; a.kind = Kind::String; a.s = std::move(v); return a; }
};

} // namespace ledge
