#include "host/LiveRun.h"

namespace ledge::host {

LiveRun::LiveRun(Scene& scene) : session_(scene, played_), trace_(scene) {}

void LiveRun::step(const FrameInput& input) {
    played_.append(input);
    session_.step();
    line_.clear();
    trace_.appendFrame(line_);
    hash_.add(line_);
}

} // namespace ledge::host
