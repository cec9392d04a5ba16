#pragma once
// Traces of runs: one JSON object per frame, one per line (JSON Lines), so two runs can be
// compared byte for byte. Field by field (see apps/cli/README.md):
//
//   {"frame":0,"x":24,"y":41,"speedX":0,"speedY":-15,"state":"Normal","facing":1,"onGround":false,
//    "health":3,"enemies":[{"type":"WormEnemy","name":"worm","x":80,"y":40,"state":"Normal",
//    "facing":-1,"health":2}],"solids":[{"type":"MovingPlatform","name":"lift","x":120,"y":64,
//    "speedX":30,"speedY":0,"state":null,"health":null}],"log":["Player Dead"]}
//
// Numbers are written in the shortest form that reads back to the same 32-bit float
// (std::to_chars); values that are not finite, and fields an object does not have, are null.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ledge {
class Scene;
}

namespace ledge::host {

struct TraceOptions {
    // Adds "pickups" before "log": every active Refill, HealthPotion, Checkpoint, Door and Spring
    // in scene order with "available" (Pickable; a spring's playerCanUse). Off, the line is as
    // above, byte for byte.
    bool pickups = false;
    // Adds "components" before "log": for every active object in scene order, each component
    // that describes fields (all of them, or those whose type is listed in `componentTypes`) with
    // every described field's live value:
    //   {"type":"Player","name":"player","fields":{"MaxRun":90,"Speed":[0,-15],"animator":"player",...}}
    // Vectors and colours are arrays, layer sets numbers, enumerations and references names (null
    // for none); event lists are left out.
    bool allFields = false;
    std::vector<std::string> componentTypes;
};

class TraceWriter {
  public:
    // The log lines already in the scene (those of level loading) go into the first frame's line.
    explicit TraceWriter(Scene& scene, TraceOptions options = {}) : scene_(scene), options_(options) {}

    // Appends the line of the frame last stepped, ending in '\n'.
    void appendFrame(std::string& out);

  private:
    Scene& scene_; // read only; the log has no const access
    TraceOptions options_;
    std::size_t logSeen_ = 0;
};

// Appends `value` as a JSON number in its shortest round-trip form, or null when not finite.
void appendJsonNumber(std::string& out, float value);
// Appends `text` as a JSON string (quotes, backslashes and control characters escaped).
void appendJsonString(std::string& out, std::string_view text);

} // namespace ledge::host
