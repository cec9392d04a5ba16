/*
 * Records finishes and sound settings, and turns them into JSON text and back. readProgress parses
 * the text and hands the document to parse, whose helpers throw Refused at the first value that
 * does not fit; readProgress catches that and returns a fresh progress with the reason.
 * writeProgress writes the keys that parse demands, so the two must change together. recordFinish
 * clamps its numbers to the limits parse enforces, because one value out of range makes the whole
 * save be refused.
 */
#include "host/Progress.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace ledge::host {
namespace {

constexpr std::string_view kFormat = "ledge-progress";
// parse accepts 1 up to this number and refuses anything higher.
constexpr int kVersion = 1;
// Bounds that keep a hostile save small and its numbers printable.
constexpr std::size_t kMaxLevels = 1000;
// Counted in bytes, not in characters.
constexpr std::size_t kMaxNameLength = 200;
constexpr std::int64_t kMaxFrames = 100'000'000; // as long as an input script may be
constexpr int kMaxCount = 1'000'000'000;

// Not derived from std::exception, so a handler for that type would not catch it; readProgress
// does.
struct Refused {
    std::string why;
};

// The reference points into `object` and lives only as long as the document. Callers check
// is_object first, so that a wrong type is reported as such and not as a missing key.
const nlohmann::json& member(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) throw Refused{std::string("no \"") + name + "\""};
    return *it;
}

// The type is tested before get, which throws the library's own exception on a mismatch, and
// readProgress catches only Refused. A value written as 5.0 is a float and is refused.
std::int64_t integer(const nlohmann::json& value, const std::string& what, std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer()) throw Refused{what + " is not a whole number"};
    // An unsigned number too big for int64 could turn negative when converted, so anything above
    // `high` becomes high + 1 and fails the range test below. `high` must therefore stay below the
    // int64 maximum.
    const std::int64_t v = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)
                               ? high + 1
                               : value.get<std::int64_t>();
    if (v < low || v > high)
        throw Refused{what + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
    return v;
}

bool boolean(const nlohmann::json& value, const std::string& what) {
    if (!value.is_boolean()) throw Refused{what + " is not true or false"};
    return value.get<bool>();
}

Progress parse(const nlohmann::json& doc) {
    if (!doc.is_object()) throw Refused{"not a save of this game"};
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat)
        throw Refused{"not a save of this game"};
    const std::int64_t version = integer(member(doc, "version"), "the version", 1, kMaxCount);
    if (version > kVersion)
        throw Refused{"written by a newer version of the game (save version " + std::to_string(version) + ")"};

    Progress p;
    const nlohmann::json& settings = member(doc, "settings");
    if (!settings.is_object()) throw Refused{"\"settings\" is not an object"};
    p.settings.sound = boolean(member(settings, "sound"), "settings.sound");
    p.settings.music = boolean(member(settings, "music"), "settings.music");
    p.settings.volume = static_cast<int>(integer(member(settings, "volume"), "settings.volume", 0, SoundSettings::kMaxVolume));

    const nlohmann::json& levels = member(doc, "levels");
    if (!levels.is_array()) throw Refused{"\"levels\" is not a list"};
    // Checked before the loop, which also bounds the duplicate search: each entry is compared with
    // those already read.
    if (levels.size() > kMaxLevels) throw Refused{"more than " + std::to_string(kMaxLevels) + " levels"};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const nlohmann::json& entry = levels[i];
        const std::string where = "levels[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw Refused{where + " is not an object"};
        const nlohmann::json& name = member(entry, "name");
        if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > kMaxNameLength)
            throw Refused{where + ".name is not a level name"};
        LevelRecord r;
        r.name = name.get<std::string>();
        // find returns the first match, so a second record of the same name could never be
        // reached.
        if (p.find(r.name)) throw Refused{where + ": level '" + r.name + "' is listed twice"};
        // At least 1, since recordFinish creates a record only with its first finish.
        r.finishes = static_cast<int>(integer(member(entry, "finishes"), where + ".finishes", 1, kMaxCount));
        r.bestFrames = integer(member(entry, "bestFrames"), where + ".bestFrames", 1, kMaxFrames);
        r.bestDeaths = static_cast<int>(integer(member(entry, "bestDeaths"), where + ".bestDeaths", 0, kMaxCount));
        p.levels.push_back(std::move(r));
    }
    return p;
}

} // namespace

// The pointer goes into `levels`, so adding a record may invalidate it. Null when the name has no
// record.
const LevelRecord* Progress::find(std::string_view name) const {
    const auto it = std::find_if(levels.begin(), levels.end(), [&](const LevelRecord& r) { return r.name == name; });
    return it == levels.end() ? nullptr : &*it;
}

bool Progress::finished(std::string_view name) const {
    const LevelRecord* r = find(name);
    return r && r->finishes > 0;
}

// Best time and fewest deaths are kept apart: 3000 frames with 5 deaths, then 3600 frames with 2,
// leaves 3000 and 2.
void Progress::recordFinish(std::string_view name, std::int64_t frames, int deaths) {
    frames = std::clamp<std::int64_t>(frames, 1, kMaxFrames);
    deaths = std::clamp(deaths, 0, kMaxCount);
    auto it = std::find_if(levels.begin(), levels.end(), [&](const LevelRecord& r) { return r.name == name; });
    if (it == levels.end()) {
        levels.push_back({std::string(name), 1, frames, deaths});
        return;
    }
    // The sum is at most 1,000,000,001, which still fits a 32-bit int.
    it->finishes = std::min(it->finishes + 1, kMaxCount);
    it->bestFrames = std::min(it->bestFrames, frames);
    it->bestDeaths = std::min(it->bestDeaths, deaths);
}

// Looks only at the level directly before, by name, so a new level inserted into the order locks
// the one after it until the new one is finished. An index past the end counts as locked.
bool isUnlocked(const Progress& progress, const std::vector<std::string>& order, std::size_t index) {
    if (index >= order.size()) return false;
    return index == 0 || progress.finished(order[index - 1]);
}

std::string writeProgress(const Progress& progress) {
    // Keys in a fixed order, so the file reads well and its bytes are stable.
    nlohmann::ordered_json doc;
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["settings"] = {{"sound", progress.settings.sound}, {"music", progress.settings.music}, {"volume", progress.settings.volume}};
    doc["levels"] = nlohmann::ordered_json::array();
    for (const LevelRecord& r : progress.levels) {
        nlohmann::ordered_json entry;
        entry["name"] = r.name;
        entry["finishes"] = r.finishes;
        entry["bestFrames"] = r.bestFrames;
        entry["bestDeaths"] = r.bestDeaths;
        doc["levels"].push_back(std::move(entry));
    }
    return doc.dump() + "\n";
}

ProgressRead readProgress(std::string_view text, std::string_view source) {
    ProgressRead read;
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // below.
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    try {
        if (doc.is_discarded()) throw Refused{"not a save of this game (not JSON)"};
        read.progress = parse(doc);
    } catch (const Refused& r) {
        read.progress = Progress{};
        read.problem = std::string(source) + ": ignored, " + r.why;
    }
    return read;
}

std::string formatFrames(std::int64_t frames) {
    if (frames < 0) frames = 0;
    // Multiplied before dividing to keep the fraction, then rounded down: 3930 frames give 6550
    // hundredths, shown as 1:05.50. Minutes do not roll over into hours.
    const std::int64_t hundredths = frames * 100 / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

} // namespace ledge::host
