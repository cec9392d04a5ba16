#pragma once
// 2D affine transforms for the parent chain: position, rotation about the depth axis, scale.
#include "platform/Vec2.h"

namespace ledge {

struct Affine2 {
    // x' = a*x + c*y + tx ; y' = b*x + d*y + ty
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    static Affine2 fromTRS(Vec2 t, float degrees, Vec2 scale);
    Affine2 operator*(const Affine2& o) const;
    // Inverse; a singular transform (zero scale) inverts to the identity rather than to infinities.
    Affine2 inverse() const;
};

// Cosine and sine of an angle in degrees, exact for multiples of 90 so quarter turns stay pixel-exact.
void cosSinDegrees(float degrees, float& c, float& s);

} // namespace ledge
