// Synthesis works on a phase in cycles (0 .. 1) advanced by freq / rate each sample; the noise
// wave steps its shift register (taps 0 and 1, as the NES noise channel) once per cycle. The pitch
// slides linearly in frequency over the whole sound; an arpeggio replaces the slide.
#include "host/Synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ledge::host {

extern const unsigned char kSoundEffectsText[];
extern const std::size_t kSoundEffectsTextSize;

namespace {

constexpr float kTwoPi = 6.28318531f;
// The longest attack, hold, decay or arpeggio step a setting accepts, in seconds.
constexpr float kMaxSeconds = 5.0f;
constexpr int kEnvelopeSteps = 15;

// phase must be in 0 .. 1. The triangle starts at -1, reaches 1 at phase 0.5 and falls back; only
// Square uses duty and only Noise reads the register.
float wave(SynthVoice::Wave w, float phase, float duty, std::uint16_t noise) {
    switch (w) {
    case SynthVoice::Wave::Square: return phase < duty ? 1.0f : -1.0f;
    case SynthVoice::Wave::Triangle: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case SynthVoice::Wave::Saw: return 2.0f * phase - 1.0f;
    case SynthVoice::Wave::Sine: return std::sin(kTwoPi * phase);
    case SynthVoice::Wave::Noise: return (noise & 1u) ? 1.0f : -1.0f;
    }
    return 0.0f;
}

// The level at t seconds, rounded to the nearest fifteenth. With no attack, hold 0.1 and decay
// 0.1, t = 0.125 gives 0.75, which becomes 11/15. A zero attack or decay is never divided by: t <
// 0 does not hold, and decay is tested first.
float envelope(const SynthVoice& v, float t) {
    float level = 0.0f;
    if (t < v.attack) level = t / v.attack;
    else if (t < v.attack + v.hold) level = 1.0f;
    else if (v.decay > 0.0f) level = std::max(0.0f, 1.0f - (t - v.attack - v.hold) / v.decay);
    return std::floor(level * kEnvelopeSteps + 0.5f) / kEnvelopeSteps;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Holds the "<name>:<line>: " prefix, so the helpers below can report an error without knowing
// where the text came from.
class LineError {
  public:
    LineError(std::string_view name, int line) : prefix_(std::string(name) + ":" + std::to_string(line) + ": ") {}
    [[noreturn]] void fail(const std::string& what) const { throw SoundError(prefix_ + what); }

  private:
    std::string prefix_;
};

float number(std::string_view text, float low, float high, const std::string& key, const LineError& at) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "440Hz" fails. from_chars also accepts "inf" and "nan",
    // and a NaN would pass both range comparisons below, hence isfinite.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        at.fail(key + " must be a number, got '" + std::string(text) + "'");
    if (value < low || value > high)
        at.fail(key + " must be from " + std::to_string(low).substr(0, 6) + " to " + std::to_string(high).substr(0, 6) +
                ", got '" + std::string(text) + "'");
    return value;
}

// Changes one field of v and leaves the others as they are, so a key repeated on a line takes its
// last value. The ranges here keep later arithmetic valid: arpstep, for one, is a divisor in
// synthesise() and cannot be 0.
void setting(SynthVoice& v, std::string_view key, std::string_view value, const LineError& at) {
    const std::string k(key);
    if (key == "wave") {
        if (value == "square") v.wave = SynthVoice::Wave::Square;
        else if (value == "triangle") v.wave = SynthVoice::Wave::Triangle;
        else if (value == "saw") v.wave = SynthVoice::Wave::Saw;
        else if (value == "sine") v.wave = SynthVoice::Wave::Sine;
        else if (value == "noise") v.wave = SynthVoice::Wave::Noise;
        else at.fail("unknown wave '" + std::string(value) + "'");
    } else if (key == "freq") v.freq = number(value, 20.0f, 20000.0f, k, at);
    else if (key == "to") v.to = number(value, 20.0f, 20000.0f, k, at);
    else if (key == "duty") v.duty = number(value, 0.01f, 0.99f, k, at);
    else if (key == "attack") v.attack = number(value, 0.0f, kMaxSeconds, k, at);
    else if (key == "hold") v.hold = number(value, 0.0f, kMaxSeconds, k, at);
    else if (key == "decay") v.decay = number(value, 0.0f, kMaxSeconds, k, at);
    else if (key == "volume") v.volume = number(value, 0.0f, 1.0f, k, at);
    else if (key == "arpstep") v.arpStep = number(value, 0.005f, kMaxSeconds, k, at);
    else if (key == "arp") {
        v.arp.clear();
        // Takes one number per pass up to the next comma. The loop also stops at 32 steps, and
        // text still left then is the error below. An empty step, as in "1,,2", fails in number().
        while (!value.empty() && v.arp.size() < 32) {
            const std::size_t comma = value.find(',');
            v.arp.push_back(number(value.substr(0, comma), 0.05f, 20.0f, k, at));
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        }
        if (!value.empty()) at.fail("arp has more than 32 steps");
    } else
        at.fail("unknown setting '" + k + "'");
}

} // namespace

std::vector<float> synthesise(const SynthVoice& v, int sampleRate) {
    // Three times kMaxSeconds is the most that parsed settings can add up to; the cap matters for
    // a voice filled in by other code.
    const float seconds = std::min(v.attack + v.hold + v.decay, 3.0f * kMaxSeconds);
    // A sample rate of 0 or less gives an empty result, so the divisions by rate below are never
    // reached.
    const std::size_t count = sampleRate > 0 ? static_cast<std::size_t>(seconds * static_cast<float>(sampleRate)) : 0;
    std::vector<float> out(count);
    const float rate = static_cast<float>(sampleRate);
    float phase = 0.0f;
    // Must not start at 0: the feedback bit would then be 0 for good and the noise a constant
    // level.
    std::uint16_t noise = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        float freq = v.freq;
        // The steps repeat until the sound ends. With three steps of 0.05 s, t = 0.12 picks index
        // 2 and t = 0.17 gives 3 % 3, the first again. Without steps, a slide from 400 to 800 over
        // 0.4 s has reached 500 at t = 0.1.
        if (!v.arp.empty()) freq *= v.arp[static_cast<std::size_t>(t / v.arpStep) % v.arp.size()];
        else if (v.to > 0.0f && seconds > 0.0f) freq += (v.to - v.freq) * (t / seconds);
        out[i] = wave(v.wave, phase, v.duty, noise) * envelope(v, t) * v.volume;
        phase += freq / rate;
        // A loop, because a frequency above the sample rate passes more than one cycle per sample,
        // and the register must step for each.
        while (phase >= 1.0f) {
            phase -= 1.0f;
            // Bits 0 and 1 are combined and fed back in at bit 14, which keeps the register 15
            // bits wide. The starting value 1 gives bit 1 and becomes 0x4000, so the output turns
            // from 1 to -1.
            const std::uint16_t bit = static_cast<std::uint16_t>((noise ^ (noise >> 1)) & 1u);
            noise = static_cast<std::uint16_t>((noise >> 1) | (bit << 14));
        }
    }
    return out;
}

// Each line is an effect name followed by key=value words, with ';' starting a comment. Lines may
// come in any order, as the result is indexed by Sound; a name alone on its line keeps
// SynthVoice's defaults.
std::array<SynthVoice, kSoundCount> parseSoundEffects(std::string_view text, std::string_view name) {
    std::array<SynthVoice, kSoundCount> voices;
    std::array<bool, kSoundCount> given{};
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        const LineError at(name, lineNumber);
        // Cut before trimming, so blanks in front of the comment go too and a line with only a
        // comment counts as empty.
        if (const std::size_t comment = line.find(';'); comment != std::string_view::npos) line = line.substr(0, comment);
        line = trim(line);
        if (line.empty()) continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view effect = line.substr(0, space);
        const std::optional<Sound> sound = soundNamed(effect);
        if (!sound) at.fail("unknown effect '" + std::string(effect) + "'");
        const std::size_t index = static_cast<std::size_t>(*sound);
        if (given[index]) at.fail("effect '" + std::string(effect) + "' is given twice");
        given[index] = true;
        SynthVoice v;
        std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space);
        // Trimming in the condition drops the blanks between words. The min() below turns npos,
        // for the last word, into the rest's length.
        while (!(rest = trim(rest)).empty()) {
            const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
            const std::string_view word = rest.substr(0, end);
            rest = rest.substr(end);
            // Words are split at blanks first, so "freq = 440" fails here: its first word has no
            // '='.
            const std::size_t equals = word.find('=');
            if (equals == std::string_view::npos) at.fail("expected key=value, got '" + std::string(word) + "'");
            setting(v, word.substr(0, equals), word.substr(equals + 1), at);
        }
        voices[index] = std::move(v);
    }
    // Can only be checked once the whole text is read, so this error carries the name but no line
    // number.
    std::string missing;
    for (std::size_t i = 0; i < kSoundCount; ++i)
        if (!given[i]) missing += (missing.empty() ? "" : ", ") + std::string(soundName(static_cast<Sound>(i)));
    if (!missing.empty()) throw SoundError(std::string(name) + ": no effect for " + missing);
    return voices;
}

SoundBank buildSoundBank(const std::array<SynthVoice, kSoundCount>& voices, int sampleRate) {
    SoundBank bank;
    bank.sampleRate = sampleRate;
    for (std::size_t i = 0; i < kSoundCount; ++i) bank.samples[i] = synthesise(voices[i], sampleRate);
    return bank;
}

// The path only labels error messages; the text itself comes from the built-in array, with its
// size given separately. A mistake in it throws SoundError like any other text.
SoundBank builtinSoundBank(int sampleRate) {
    const std::string_view text(reinterpret_cast<const char*>(kSoundEffectsText), kSoundEffectsTextSize);
    return buildSoundBank(parseSoundEffects(text, "assets/sound/effects.txt"), sampleRate);
}

} // namespace ledge::host
