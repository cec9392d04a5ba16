#pragma once

#include "render/Color.h"

// Per-pixel arithmetic shared by every drawing operation. All results are rounded to the nearest
// integer with integer or plain IEEE float arithmetic, so pictures are identical on every build.
namespace ledge::render {

// Source-over compositing of `src` onto `dst` (straight alpha, also correct for a translucent dst).
Color blendOver(Color dst, Color src);

// Multiplies each channel by its tint factor; factors are clamped to [0, 1] and NaN counts as 0.
Color applyTint(Color c, const Tint& tint);

// Mixes the colour channels toward white by `amount` (clamped to [0, 1]); alpha is kept.
Color applyFlash(Color c, float amount);

} // namespace ledge::render
