#pragma once

namespace ledge {

struct Calc {
    // Moves start toward end by at most shift, never past end.
    static float Approach(float start, float end, float shift) {
        if (start < end) return start + shift < end ? start + shift : end;
        return start - shift > end ? start - shift : end;
    }
};

} // namespace ledge
