#pragma once
// Mixes the effects that are playing into a stream of samples, for a front end whose audio asks
// for samples (SDL's audio callback). A few voices at a time: an effect started again while it
// plays starts over instead of doubling, and the oldest voice gives way to a new effect.
// Not thread-safe: the front end locks its audio device around play() and the settings.
#include "host/Sound.h"
#include "host/Synth.h"

#include <array>
#include <cstddef>

namespace ledge::host {

class SoundMixer {
  public:
    static constexpr std::size_t kVoices = 6;

    explicit SoundMixer(const SoundBank& bank) : bank_(bank) {}

    void play(Sound sound);
    // 0 .. 1; effects are silent (and not even started) at 0 or when off.
    void setVolume(float volume) { volume_ = volume; }
    void setEnabled(bool on);
    // A loop played under the effects (nullptr: none); the loop already playing keeps its place.
    void setMusic(const std::vector<float>* loop);
    void setMusicVolume(float volume) { musicVolume_ = volume; }
    void setMusicEnabled(bool on) { musicEnabled_ = on; }
    // Adds nothing but writes `count` mono samples (-1 .. 1) of everything playing, and moves on.
    void mix(float* out, std::size_t count);
    std::size_t playing() const;

  private:
    struct Voice {
        int sound = -1; // -1: free
        std::size_t position = 0;
        unsigned age = 0;
    };
    const SoundBank& bank_;
    std::array<Voice, kVoices> voices_{};
    unsigned started_ = 0;
    float volume_ = 1.0f;
    bool enabled_ = true;
    const std::vector<float>* music_ = nullptr;
    std::size_t musicPosition_ = 0;
    float musicVolume_ = 1.0f;
    bool musicEnabled_ = true;
};

// The settings' volume (0 .. SoundSettings::kMaxVolume) as a gain: a curve, so each step sounds
// like an equal change.
float volumeGain(int volume);

} // namespace ledge::host
