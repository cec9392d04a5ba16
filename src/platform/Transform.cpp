/*
 * Builds, composes and inverts the 2D affine transforms, taking quarter turns from a table.
 */
#include "platform/Transform.h"

#include <cmath>

namespace ledge {

void cosSinDegrees(float degrees, float& c, float& s) {
    float turns = degrees / 90.0f;
    float whole = std::round(turns);
    if (turns == whole && std::fabs(whole) < 1e7f) {
        // For -90 degrees whole is -1; fmod keeps the sign, so q goes from -1 to 3 and the result
        // is (0, -1).
        int q = static_cast<int>(std::fmod(whole, 4.0f));
        if (q < 0) q += 4;
        static constexpr float cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        c = cs[q][0];
        s = cs[q][1];
        return;
    }
    double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    c = static_cast<float>(std::cos(r));
    s = static_cast<float>(std::sin(r));
}

Affine2 Affine2::fromTRS(Vec2 t, float degrees, Vec2 scale) {
    float c, s;
    cosSinDegrees(degrees, c, s);
    return {c * scale.x, s * scale.x, -s * scale.y, c * scale.y, t.x, t.y};
}

// The right operand applies first: (A * B).apply(p) equals A.apply(B.apply(p)), up to rounding.
Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
    float det = a * d - b * c;
    if (det == 0.0f || !std::isfinite(det)) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the inverted linear part applied to (tx, ty), negated.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

} // namespace ledge
