/*
 * Records each frame's input before the session steps over that recording, then adds the frame's
 * trace line to the hash.
 */
#include "host/LiveRun.h"

namespace ledge::host {

LiveRun::LiveRun(Scene& scene) : session_(scene, played_), trace_(scene) {}

void LiveRun::step(const FrameInput& input, std::span<const ScriptEvent> events) {
    for (ScriptEvent e : events) {
        // Restamped with the current frame, whatever frame the caller's event carried.
        e.frame = session_.frame();
        played_.addEvent(std::move(e));
    }
    played_.append(input);
    session_.step();
    line_.clear();
    trace_.appendFrame(line_);
    hash_.add(line_);
}

} // namespace ledge::host
