#pragma once
// What a player has done, kept between sessions: for each level finished, the best time and the
// fewest deaths, and the sound settings. The text form is a small JSON document; the desktop keeps
// it in a file (ProgressFile.h), the page in localStorage. Records are keyed by level name, so a
// save outlives a change to the list of levels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::host {

struct LevelRecord {
    std::string name;
    int finishes = 0;            // 0: never finished
    std::int64_t bestFrames = 0; // fewest logic frames (1/60 s) of a finish
    int bestDeaths = 0;          // fewest deaths of a finish (not always the fastest one)
};

struct SoundSettings {
    static constexpr int kMaxVolume = 10;
    bool sound = true; // effects
    bool music = true;
    int volume = 8; // 0 .. kMaxVolume, for effects and music
};

struct Progress {
    std::vector<LevelRecord> levels; // in the order they were first finished
    SoundSettings settings;

    const LevelRecord* find(std::string_view name) const;
    bool finished(std::string_view name) const;
    // Counts a finish of `name` in `frames` with `deaths`, keeping the best of each.
    void recordFinish(std::string_view name, std::int64_t frames, int deaths);
};

// Level `index` of `order` can be played: the first always, any other once the one before it is
// finished.
bool isUnlocked(const Progress& progress, const std::vector<std::string>& order, std::size_t index);

// The save's text (JSON, one line); readProgress gives the same progress back.
std::string writeProgress(const Progress& progress);

struct ProgressRead {
    Progress progress; // fresh when the text was refused
    std::string problem; // empty when the text was read; else why it was ignored, naming `source`
};
// Reads a save. A text that is not JSON, not a save of this game, from a newer version, or with
// values out of range is refused whole (never half-read): the fresh progress and a message.
ProgressRead readProgress(std::string_view text, std::string_view source);

// A time of `frames` logic frames as minutes, seconds and hundredths: "1:05.50".
std::string formatFrames(std::int64_t frames);

} // namespace ledge::host
