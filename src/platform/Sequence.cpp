/*
 * Frees the coroutine frame a Sequence owns and, when a wait begins, notes its kind and its
 * starting time and frame in the promise, for the scene to test later.
 */
#include "platform/Sequence.h"

#include "platform/Scene.h"

namespace ledge {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        // The frame held so far goes first, since overwriting its handle would leak it.
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Seconds;
    p.seconds = seconds;
    p.since = p.scene ? p.scene->time() : 0.0;
    p.sinceFrame = p.scene ? p.scene->frame() : 0;
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Frame;
    p.since = p.scene ? p.scene->time() : 0.0;
    p.sinceFrame = p.scene ? p.scene->frame() : 0;
}

} // namespace ledge
