/*
 * Turns the written score into loops of samples. parseMusic walks the text line by line and fills
 * one TuneScore per tune: a 'tune' line selects the score, and the 'voice' lines after it add to
 * that score. renderTune then draws each note through synthesise and sums the voices into one
 * buffer, and builtinMusic runs both steps over the embedded text. Note values carry two markers
 * from parser to renderer, 0 for a rest and -1 for a held note, so a value is a pitch only when it
 * is above 0.
 */
#include "host/Music.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ledge::host {

extern const unsigned char kMusicText[];
extern const std::size_t kMusicTextSize;

namespace {

// Taken off the note's hold and given to its decay, so the fade lies inside the note's own steps.
constexpr float kFadeSeconds = 0.02f;
constexpr std::size_t kMaxNotes = 4096;

[[noreturn]] void fail(std::string_view name, int line, const std::string& what) {
    throw SoundError(std::string(name) + ":" + std::to_string(line) + ": " + what);
}

// "C4" .. "B4" around middle C (261.63 Hz), sharps '#' and flats 'b'; equal temperament from A4.
bool noteFrequency(std::string_view word, float& hz) {
    // Indexed by letter from 'A', while octaves start at C, which is why A and B hold the highest
    // values.
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') return false;
    int semitone = kSemitones[word[0] - 'A'];
    std::size_t i = 1;
    if (word[i] == '#' || word[i] == 'b') {
        semitone += word[i] == '#' ? 1 : -1;
        ++i;
    }
    // The length is compared first, so "C#" without an octave is refused before word[i] would read
    // past the end.
    if (i + 1 != word.size() || word[i] < '0' || word[i] > '8') return false;
    // Semitones from A4, which sits 9 above C4. "Bb4" gives 0 + 10 - 9 = 1, or 466.16 Hz; "C4"
    // gives -9, or 261.63 Hz.
    const int fromA4 = (word[i] - '4') * 12 + semitone - 9;
    hz = 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
    return true;
}

// Cuts the next word off the front of `rest`; an empty result means the line is used up, which
// ends the loops in parseMusic. '\r' counts as a blank so that CRLF text reads the same.
std::string_view nextWord(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r')) rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find_first_of(" \t\r"), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

float number(std::string_view text, float low, float high, std::string_view name, int line, const std::string& key) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "nan", and the negated range test refuses it because its comparisons
    // are false. The test on `end` refuses trailing text such as "120x".
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high))
        fail(name, line, key + " must be a number from " + std::to_string(static_cast<int>(low)) + " to " +
                             std::to_string(static_cast<int>(high)) + ", got '" + std::string(text) + "'");
    return value;
}

} // namespace

std::array<TuneScore, kTuneCount> parseMusic(std::string_view text, std::string_view name) {
    // In the order of the Tune enumerators, since MusicBank picks a loop by the enumerator's
    // value.
    static constexpr std::string_view kNames[] = {"title", "play"};
    std::array<TuneScore, kTuneCount> tunes;
    std::array<bool, kTuneCount> given{};
    // Points into the fixed-size `tunes`, so it stays valid while voices are added.
    TuneScore* current = nullptr;
    int line = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view rest = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++line;
        if (const std::size_t comment = rest.find(';'); comment != std::string_view::npos) rest = rest.substr(0, comment);
        const std::string_view keyword = nextWord(rest);
        if (keyword.empty()) continue;
        if (keyword == "tune") {
            const std::string_view tune = nextWord(rest);
            const auto* found = std::find(std::begin(kNames), std::end(kNames), tune);
            if (found == std::end(kNames)) fail(name, line, "unknown tune '" + std::string(tune) + "'");
            const std::size_t index = static_cast<std::size_t>(found - std::begin(kNames));
            if (given[index]) fail(name, line, "tune '" + std::string(tune) + "' is given twice");
            given[index] = true;
            current = &tunes[index];
            for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
                // substr shortens a word of fewer than six characters instead of throwing, so
                // short words simply fail to match.
                if (word.substr(0, 6) != "tempo=") fail(name, line, "unknown setting '" + std::string(word) + "'");
                current->tempo = number(word.substr(6), 30.0f, 400.0f, name, line, "tempo");
            }
            continue;
        }
        if (keyword != "voice") fail(name, line, "expected 'tune' or 'voice', got '" + std::string(keyword) + "'");
        if (!current) fail(name, line, "a voice before any tune");
        TuneScore::Voice voice;
        const std::string_view wave = nextWord(rest);
        if (wave == "square") voice.wave = SynthVoice::Wave::Square;
        else if (wave == "triangle") voice.wave = SynthVoice::Wave::Triangle;
        else if (wave == "saw") voice.wave = SynthVoice::Wave::Saw;
        else if (wave == "sine") voice.wave = SynthVoice::Wave::Sine;
        else fail(name, line, "unknown wave '" + std::string(wave) + "'");
        // The colon must stand as a word of its own: in "volume=0.2:" it would become part of the
        // number and be refused.
        std::string_view word = nextWord(rest);
        for (; !word.empty() && word != ":"; word = nextWord(rest)) {
            if (word.substr(0, 5) == "duty=") voice.duty = number(word.substr(5), 0.0f, 1.0f, name, line, "duty");
            else if (word.substr(0, 7) == "volume=") voice.volume = number(word.substr(7), 0.0f, 1.0f, name, line, "volume");
            else fail(name, line, "unknown setting '" + std::string(word) + "'");
        }
        if (word != ":") fail(name, line, "expected ':' before the notes");
        for (word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
            float hz = 0.0f;
            if (word == "-") hz = 0.0f;
            else if (word == "=") hz = -1.0f;
            else if (!noteFrequency(word, hz)) fail(name, line, "unknown note '" + std::string(word) + "'");
            if (voice.notes.size() == kMaxNotes) fail(name, line, "more than " + std::to_string(kMaxNotes) + " notes");
            voice.notes.push_back(hz);
        }
        // renderTune takes step % notes.size(), so an empty voice must not get through.
        if (voice.notes.empty()) fail(name, line, "a voice without notes");
        current->voices.push_back(std::move(voice));
    }
    for (std::size_t i = 0; i < kTuneCount; ++i)
        if (!given[i]) throw SoundError(std::string(name) + ": no tune '" + std::string(kNames[i]) + "'");
    return tunes;
}

// The longest voice sets the length of the loop, and shorter ones repeat beneath it: 8 notes under
// 32 play four times. A score without voices gives an empty loop.
std::vector<float> renderTune(const TuneScore& score, int sampleRate) {
    std::size_t steps = 0;
    for (const TuneScore::Voice& v : score.voices) steps = std::max(steps, v.notes.size());
    // At tempo 120 a step is 0.25 s, or 11025 samples at 44100 Hz. The parser's top tempo of 400
    // gives 0.075 s, still longer than the fade, so the hold stays positive.
    const float stepSeconds = 30.0f / score.tempo; // half a beat
    const std::size_t perStep = static_cast<std::size_t>(stepSeconds * static_cast<float>(sampleRate));
    std::vector<float> out(steps * perStep, 0.0f);
    for (const TuneScore::Voice& v : score.voices) {
        for (std::size_t step = 0; step < steps; ++step) {
            const float hz = v.notes[step % v.notes.size()];
            if (hz <= 0.0f) continue; // a rest, or a held note drawn by its start
            // Counts the held steps that follow, so "C4 = = -" gives 3. The count wraps with a
            // repeating voice but stops at the end of the loop.
            std::size_t length = 1;
            while (step + length < steps && v.notes[(step + length) % v.notes.size()] < 0.0f) ++length;
            SynthVoice note;
            note.wave = v.wave;
            note.duty = v.duty;
            note.freq = hz;
            note.volume = v.volume;
            note.attack = 0.0f;
            // Hold and decay together fill the note's steps: two steps at tempo 120 are 0.48 s of
            // hold and 0.02 s of fade.
            note.hold = stepSeconds * static_cast<float>(length) - kFadeSeconds;
            note.decay = kFadeSeconds;
            const std::vector<float> samples = synthesise(note, sampleRate);
            const std::size_t start = step * perStep;
            // Adds to what other voices have drawn; samples past the end are dropped, not wrapped
            // to the start.
            for (std::size_t i = 0; i < samples.size() && start + i < out.size(); ++i) out[start + i] += samples[i];
        }
    }
    // Clamped once after the mix, because the sum of several voices can pass 1 even when each
    // stays within it.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

MusicBank builtinMusic(int sampleRate) {
    const std::array<TuneScore, kTuneCount> scores =
        parseMusic(std::string_view(reinterpret_cast<const char*>(kMusicText), kMusicTextSize), "assets/sound/music.txt");
    MusicBank bank;
    bank.sampleRate = sampleRate;
    for (std::size_t i = 0; i < kTuneCount; ++i) bank.loops[i] = renderTune(scores[i], sampleRate);
    return bank;
}

} // namespace ledge::host
