#pragma once
// The sound effects through Web Audio. Browsers start audio only from a touch or a key, so the
// page's first one creates the audio context; the effects are then synthesised (host/Synth.h) and
// handed to the page as AudioBuffers, and each play starts one through a gain for the volume.
#include "host/Music.h"
#include "host/Progress.h"
#include "host/Sound.h"

namespace ledge::web {

class WebAudio {
  public:
    // Listens for the first touch or key, which unlocks audio.
    WebAudio();
    // The page's audio context exists: make the effects (once).
    void unlocked();
    bool ready() const { return ready_; }
    void play(host::Sound sound);
    // The tune that loops under the effects (the same one again keeps playing).
    void music(host::Tune tune);
    void apply(const host::SoundSettings& settings);

  private:
    bool ready_ = false;
    bool enabled_ = true;
    float gain_ = 1.0f;
    int tune_ = -1; // playing
    float musicGain_ = 1.0f;
};

// The page's saved progress (localStorage), "" when none; and writing it back.
std::string loadStoredProgress();
void storeProgress(const std::string& text);

} // namespace ledge::web
