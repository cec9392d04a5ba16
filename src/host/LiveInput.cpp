/*
 * Keeps a list of source and button pairs and tells the latch only about the edges: the first
 * source to take a button presses it, the last to let go releases it.
 */
#include "host/LiveInput.h"

#include <algorithm>

namespace ledge::host {

LiveInput::LiveInput() { holds_.reserve(32); }

bool LiveInput::anyHolds(Button button) const {
    return std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.button == button; });
}

void LiveInput::hold(Source source, Button button) {
    for (const Hold& h : holds_)
        if (h.source == source && h.button == button) return;
    // Asked before the pair is added, because afterwards the answer would always be true. A second
    // key on a button already held adds a pair but no new press.
    const bool wasHeld = anyHolds(button);
    holds_.push_back({source, button});
    if (!wasHeld) latch_.press(button);
}

void LiveInput::letGo(Source source, Button button) {
    const auto it = std::find_if(holds_.begin(), holds_.end(),
                                 [&](const Hold& h) { return h.source == source && h.button == button; });
    if (it == holds_.end()) return;
    // hold() admits a pair only once, so erasing one match ends this source's claim; the pairs
    // left then decide whether the latch sees a release.
    holds_.erase(it);
    if (!anyHolds(button)) latch_.release(button);
}

void LiveInput::setDirections(Source source, Directions directions) {
    // Let go first, so a finger sliding from left to right never holds both for an instant.
    if (!directions.left) letGo(source, Button::Left);
    if (!directions.right) letGo(source, Button::Right);
    if (!directions.up) letGo(source, Button::Up);
    if (!directions.down) letGo(source, Button::Down);
    if (directions.left) hold(source, Button::Left);
    if (directions.right) hold(source, Button::Right);
    if (directions.up) hold(source, Button::Up);
    if (directions.down) hold(source, Button::Down);
}

void LiveInput::letGoAll(Source source) {
    // Buttons this source does not hold fall out at the early return in letGo().
    for (const Button button : kAllButtons)
        letGo(source, button);
}

void LiveInput::releaseAll() {
    holds_.clear();
    latch_.releaseAll();
}

FrameInput LiveInput::held() const {
    FrameInput input;
    for (const Hold& h : holds_)
        input.set(h.button, true);
    return input;
}

} // namespace ledge::host
