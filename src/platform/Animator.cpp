#include "platform/Animator.h"

#include <cmath>

#include "platform/GameObject.h"

namespace ledge {

float AnimationClip::length() const {
    float total = 0.0f;
    for (float d : frameDurations) total += d > 0.0f ? d : 0.0f;
    return total;
}

int AnimationClip::frameAt(float time) const {
    if (frames.empty()) return 0;
    float t = 0.0f;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        float d = i < frameDurations.size() && frameDurations[i] > 0.0f ? frameDurations[i] : 0.0f;
        t += d;
        if (time < t) return frames[i];
    }
    return frames.back();
}

const AnimationClip* AnimationSet::find(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

Animator::Animator() { current_.reserve(32); }

void Animator::play(std::string_view state) {
    current_.assign(state);
    clip_ = clips ? clips->find(state) : nullptr;
    time_ = 0.0f;
    ++playCount_;
}

void Animator::setFloat(std::string_view name, float value) {
    for (Param& p : params_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    params_.push_back({std::string(name), value});
}

float Animator::getFloat(std::string_view name, float fallback) const {
    for (const Param& p : params_)
        if (p.name == name) return p.value;
    return fallback;
}

void Animator::activate() {
    // Re-resolve the clip: a copied animator still points at its template's clip set entry.
    if (current_.empty() && !defaultState.empty()) play(defaultState);
    else if (!current_.empty()) clip_ = clips ? clips->find(current_) : nullptr;
}

// Fires events with from <= time < to (or <= to at the end of a clip that does not loop).
void Animator::fireEvents(float from, float to, bool includeEnd) {
    if (!clip_) return;
    const unsigned playing = playCount_;
    const AnimationClip* clip = clip_;
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
        const AnimationEvent& e = clip->events[i];
        if (e.time < from) continue;
        if (e.time > to || (e.time == to && !includeEnd)) break;
        gameObject().callAll(e.operation, e.arg);
        if (playCount_ != playing) return; // the event played another state
    }
}

void Animator::frameStep(float dt) {
    if (!clip_) return;
    const float len = clip_->length();
    float from = time_;
    float to = time_ + dt * speed;
    const unsigned playing = playCount_;
    if (!clip_->loop || !(len > 0.0f)) {
        if (from > len) return; // finished earlier
        bool reachesEnd = to >= len;
        fireEvents(from, reachesEnd ? len : to, reachesEnd);
        // Past the end, so the end events never fire twice.
        if (playCount_ == playing) time_ = reachesEnd ? std::nextafter(len, len + 1.0f) : to;
        return;
    }
    // Looping: at most a few wraps per frame, since a frame is short.
    for (int wraps = 0; wraps < 8 && to >= len; ++wraps) {
        fireEvents(from, len, false);
        if (playCount_ != playing) return;
        from = 0.0f;
        to -= len;
    }
    fireEvents(from, to, false);
    if (playCount_ == playing) time_ = to;
}

} // namespace ledge
