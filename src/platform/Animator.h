#pragma once
// Sprite animation: named states, each a clip of pictures with frame durations, optional looping and
// events that call named operations on the components of the animator's object at chosen times.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Event.h"

namespace ledge {

struct AnimationEvent {
    float time = 0.0f; // seconds from the clip's start
    std::string operation;
    EventArg arg;
};

struct AnimationClip {
    std::string name;
    std::string image;                // sprite sheet of the pictures
    std::vector<int> frames;          // picture index of each frame
    std::vector<float> frameDurations; // seconds of each frame
    bool loop = true;
    std::vector<AnimationEvent> events; // sorted by time

    float length() const;
    // Picture shown at `time` seconds into the clip.
    int frameAt(float time) const;
};

struct AnimationSet {
    std::vector<AnimationClip> clips;
    const AnimationClip* find(std::string_view name) const;
};

class Animator : public Component {
public:
    LEDGE_COMPONENT(Animator)
    Animator();

    std::shared_ptr<const AnimationSet> clips;
    std::string defaultState; // played at activation when nothing was played before
    float speed = 1.0f;

    void describe(Describer& d) override {
        d.about("plays the animation clips of a sprite");
        d.field("defaultState", defaultState, "state played when nothing else was");
        d.field("speed", speed, "playback speed factor (1: as drawn)");
    }

    // Starts the state from its beginning (a state without a clip is remembered but shows nothing).
    void play(std::string_view state);
    bool isInState(std::string_view state) const { return current_ == state; }
    const std::string& currentState() const { return current_; }
    const AnimationClip* currentClip() const { return clip_; }
    float stateTime() const { return time_; }
    int currentFrame() const { return clip_ ? clip_->frameAt(time_) : 0; }

    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name, float fallback = 0.0f) const;

    void activate() override;
    void frameStep(float dt) override;

private:
    void fireEvents(float from, float to, bool includeEnd);

    struct Param {
        std::string name;
        float value;
    };
    std::string current_;
    const AnimationClip* clip_ = nullptr;
    float time_ = 0.0f;
    unsigned playCount_ = 0; // changes on every play, so events stop firing for a replaced clip
    std::vector<Param> params_;
};

} // namespace ledge
