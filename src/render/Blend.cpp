/*
 * Compositing uses integer weights, while tint and flash use floats. Their factors pass through
 * clampUnit first, which keeps each result within 0 to 255 before roundToByte narrows it.
 */
#include "render/Blend.h"

namespace ledge::render {
namespace {

float clampUnit(float v) {
    // Written so that NaN fails both tests and ends up as 0.
    if (!(v > 0.0f)) return 0.0f;
    if (!(v < 1.0f)) return 1.0f;
    return v;
}

std::uint8_t roundToByte(float v) {
    // The cast truncates, so adding a half rounds to nearest: 127.5 becomes 128.
    return static_cast<std::uint8_t>(v + 0.5f);
}

std::uint8_t scaleChannel(std::uint8_t c, float factor) {
    return roundToByte(c * factor);
}

std::uint8_t towardWhite(std::uint8_t c, float amount) {
    return roundToByte(c + (255.0f - c) * amount);
}

} // namespace

Color blendOver(Color dst, Color src) {
    if (src.a == 255) return src;
    if (src.a == 0) return dst;
    // Weights scaled by 255 so the translucent-destination case stays in integers:
    // out.a * 255 = src.a * 255 + dst.a * (255 - src.a).
    const int srcWeight = src.a * 255;
    const int dstWeight = dst.a * (255 - src.a);
    // src.a is at least 1 here, so outWeight is at least 255 and never a zero divisor. With both
    // alphas 128 the weights are 32640 and 16256, giving alpha 192; red 255 over 0 gives 170.
    const int outWeight = srcWeight + dstWeight;
    auto mix = [&](int s, int d) {
        return static_cast<std::uint8_t>((s * srcWeight + d * dstWeight + outWeight / 2) / outWeight);
    };
    return Color{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
                 static_cast<std::uint8_t>((outWeight + 127) / 255)};
}

Color applyTint(Color c, const Tint& tint) {
    return Color{scaleChannel(c.r, clampUnit(tint.r)), scaleChannel(c.g, clampUnit(tint.g)),
                 scaleChannel(c.b, clampUnit(tint.b)), scaleChannel(c.a, clampUnit(tint.a))};
}

Color applyFlash(Color c, float amount) {
    const float f = clampUnit(amount);
    return Color{towardWhite(c.r, f), towardWhite(c.g, f), towardWhite(c.b, f), c.a};
}

} // namespace ledge::render
