/*
 * Keeps named float parameters in a list searched linearly: setting a known name overwrites its
 * value, and reading an unknown one returns the caller's fallback.
 */
#include "platform/Sprite.h"

namespace ledge {

void SpriteRenderer::setFloat(std::string_view name, float value) {
    for (Param& p : params_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    params_.push_back({std::string(name), value});
}

float SpriteRenderer::getFloat(std::string_view name, float fallback) const {
    for (const Param& p : params_)
        if (p.name == name) return p.value;
    return fallback;
}

} // namespace ledge
