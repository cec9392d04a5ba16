#pragma once
// A small synthesiser for 8-bit style sound effects: one oscillator (square with a duty cycle,
// triangle, saw, sine, or noise from a 15-bit shift register), a pitch slide or an arpeggio, and
// an attack-hold-decay envelope quantised to 15 steps. Every effect is described by a line of
// text (assets/sound/effects.txt), so no recorded audio enters the program.
#include "host/Sound.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::host {

class SoundError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SynthVoice {
    enum class Wave { Square, Triangle, Saw, Sine, Noise };
    Wave wave = Wave::Square;
    float freq = 440.0f;
    float to = 0.0f; // 0: no slide
    float duty = 0.5f;
    float attack = 0.0f;
    float hold = 0.1f;
    float decay = 0.1f;
    float volume = 0.5f;
    std::vector<float> arp; // pitch multipliers, each for arpStep seconds
    float arpStep = 0.05f;
};

// Mono samples in -1 .. 1 at `sampleRate`, as long as attack + hold + decay.
std::vector<float> synthesise(const SynthVoice& voice, int sampleRate);

// Every effect, rendered.
struct SoundBank {
    int sampleRate = 0;
    std::array<std::vector<float>, kSoundCount> samples;

    const std::vector<float>& operator[](Sound s) const { return samples[static_cast<std::size_t>(s)]; }
};

// Reads the effects text; throws SoundError "<name>:<line>: ..." on an unknown effect or setting,
// a value out of range, an effect given twice, and names the effects that are missing.
std::array<SynthVoice, kSoundCount> parseSoundEffects(std::string_view text, std::string_view name);
SoundBank buildSoundBank(const std::array<SynthVoice, kSoundCount>& voices, int sampleRate);
// The effects built into the program (assets/sound/effects.txt).
SoundBank builtinSoundBank(int sampleRate);

} // namespace ledge::host
