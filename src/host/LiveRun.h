#pragma once
// A level played live. Each step takes the input of one logic frame from the front end (latched
// keys and touches, or a script) and plays it through a Session whose script is the run's own
// recording so far, so what a live front end shows is, by construction, what the headless runner
// shows replaying that recording. It also keeps the hash of the run's trace.
#include "host/FrameInput.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"
#include "host/TraceHash.h"

#include <cstdint>
#include <span>
#include <string>

namespace ledge {
class Scene;
}

namespace ledge::host {

class LiveRun {
  public:
    // The scene must outlive the run; start the run right after the level is built, so the log
    // lines of loading go into the first frame of the trace, as in the headless runner.
    explicit LiveRun(Scene& scene);
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Plays one logic frame holding `input`, with a script's taps, calls and sets of that frame
    // (their frames are taken as this one; calls and sets go to the session's handler).
    void step(const FrameInput& input, std::span<const ScriptEvent> events = {});

    // Frames stepped so far.
    std::int64_t frame() const { return session_.frame(); }
    Session& session() { return session_; }
    // Every frame's input so far, as a script `ledge run` can replay on the same level.
    const InputScript& played() const { return played_; }
    // FNV-1a 64 of the trace of every frame stepped so far.
    const TraceHash& traceHash() const { return hash_; }

  private:
    InputScript played_; // declared before session_, which reads it
    Session session_;
    TraceWriter trace_;
    TraceHash hash_;
    std::string line_; // reused for each frame's trace line
};

} // namespace ledge::host
