#pragma once
// The two looping tunes (the title's and play's), written as notes in assets/sound/music.txt and
// played by the same oscillators as the effects (host/Synth.h): square and triangle voices, each
// note half a beat, with a short fade at its end so notes do not click.
#include "host/Synth.h"

#include <array>
#include <string_view>
#include <vector>

namespace ledge::host {

enum class Tune { Title, Play };
inline constexpr std::size_t kTuneCount = 2;

struct TuneScore {
    struct Voice {
        SynthVoice::Wave wave = SynthVoice::Wave::Square;
        float duty = 0.5f;
        float volume = 0.2f;
        std::vector<float> notes; // Hz per half beat; 0 a rest, -1 holds the note before
    };
    float tempo = 120.0f; // beats per minute
    std::vector<Voice> voices;
};

// Reads the tunes' text; throws SoundError "<name>:<line>: ..." (an unknown note, wave or
// setting, a voice before any tune, a tune missing or given twice).
std::array<TuneScore, kTuneCount> parseMusic(std::string_view text, std::string_view name);
// One loop of the tune: samples in -1 .. 1, as long as its longest voice.
std::vector<float> renderTune(const TuneScore& score, int sampleRate);

struct MusicBank {
    int sampleRate = 0;
    std::array<std::vector<float>, kTuneCount> loops;
    const std::vector<float>& operator[](Tune t) const { return loops[static_cast<std::size_t>(t)]; }
};
// The tunes built into the program (assets/sound/music.txt).
MusicBank builtinMusic(int sampleRate);

} // namespace ledge::host
