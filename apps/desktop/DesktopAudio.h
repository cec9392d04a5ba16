#pragma once
// The game's sound effects through SDL's audio: the effects are synthesised once at the device's
// rate and mixed in SDL's audio callback. Without an audio device the game plays silently.
#include "host/Music.h"
#include "host/Progress.h"
#include "host/Sound.h"
#include "host/SoundMixer.h"
#include "host/Synth.h"

#include <memory>
#include <string>

namespace ledge::play {

class DesktopAudio {
  public:
    // `open`: false plays silently without touching the audio system (runs for tests).
    explicit DesktopAudio(bool open);
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    bool available() const { return device_ != 0; }
    // Why there is no sound, when there is none.
    const std::string& problem() const { return problem_; }
    void play(host::Sound sound);
    // The tune that loops under the effects (the same one again keeps its place).
    void music(host::Tune tune);
    void apply(const host::SoundSettings& settings);

  private:
    static void callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    std::string problem_;
    std::unique_ptr<host::SoundBank> bank_;
    std::unique_ptr<host::MusicBank> music_;
    std::unique_ptr<host::SoundMixer> mixer_;
};

} // namespace ledge::play
