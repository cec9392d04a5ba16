/*
 * Builds animation clips from two sources and merges them. builtinAnimations turns the sprite
 * manifest's table into one set per sheet and gives the player's attacks their events;
 * loadAnimations then lays a JSON file over an existing library, animator by animator, and throws
 * LoadError with the file and place when a check fails. A clip's durations are read before its
 * events, because event times are measured against the clip's length. Each load ends with
 * checkAnimations, which looks at the whole library and not just at what the file changed.
 */
#include "content/AnimationData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "content/FieldRegistry.h"
#include "content/SpriteManifest.h"
#include "content/TiledFiles.h"

namespace ledge::content {

namespace {

using nlohmann::json;

// The sort is stable, so events that share a time keep the order the file lists them in.
void sortEvents(AnimationClip& c) {
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

AnimationClip clipOf(const render::sprites::ClipSpec& entry) {
    AnimationClip c;
    c.name = std::string(entry.clip);
    c.image = std::string(entry.sheet);
    // Pictures are consecutive in the sheet: firstFrame 8 with frameCount 3 gives 8, 9, 10.
    for (int i = 0; i < entry.frameCount; ++i) {
        c.frames.push_back(entry.firstFrame + i);
        c.frameDurations.push_back(entry.frameSeconds);
    }
    c.loop = entry.loop;
    return c;
}

// The attacks' events: the swing is live during the second picture, the arrow leaves on the third,
// and the end of each clip returns the player to Normal.
void addAttackEvents(AnimationClip& c) {
    // clipOf gives all pictures of a clip the same duration, so the first stands for each. At 0.1
    // s a picture, the swing goes live at 0.1 and off at 0.2.
    const float frame = c.frameDurations.empty() ? 0.1f : c.frameDurations.front();
    if (c.name == "Attack") {
        // The arguments are HitBoxManager::hitBoxes values: 0 is AttackHitBox, 1 is clear. These
        // lists are not sorted afterwards, so they must be written in time order.
        c.events = {{frame, "setHitBox", EventArg::ofInt(0)}, {frame, "Shake", {}}, {2.0f * frame, "setHitBox", EventArg::ofInt(1)}};
    } else if (c.name == "Shoot") {
        c.events = {{2.0f * frame, "InstantiateProjectile", {}}};
    } else {
        return;
    }
    c.events.push_back({c.length(), "PlayerBackToNormalState", {}});
}

std::string placeOf(const std::string& animator, const std::string& clipName = {}, int event = -1) {
    std::string p = "animator '" + animator + "'";
    if (!clipName.empty()) p += " > clip '" + clipName + "'";
    // Events are counted from 1 in messages, so index 0 reads "event 1"; the default -1 leaves the
    // part out.
    if (event >= 0) p += " > event " + std::to_string(event + 1);
    return p;
}

// Bounds the nesting before the parser recurses into it.
bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside a string are text and do not nest. The character after a backslash is
        // skipped, so an escaped quote does not end the string.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A clip does not say which component will receive its call, so all definitions are searched. The
// first one with the name also decides which argument type readArg expects.
const OperationDef* anyOperation(std::string_view name) {
    for (const ComponentDef& d : componentDefs())
        if (const OperationDef* op = d.findOperation(name)) return op;
    return nullptr;
}

float seconds(const json& v, const std::string& file, const std::string& place, const char* what) {
    if (!v.is_number()) throw LoadError(file, place, std::string(what) + " must be a number of seconds");
    const double d = v.get<double>();
    // The range is tested on the double, before it is narrowed to float; 0 and 3600 themselves
    // pass.
    if (!std::isfinite(d) || d < 0.0 || d > 3600.0)
        throw LoadError(file, place, std::string(what) + " must be between 0 and 3600 seconds");
    return static_cast<float>(d);
}

EventArg readArg(const OperationDef& op, const json& v, const std::string& file, const std::string& place) {
    using Arg = OperationDef::Arg;
    // Null stands for an absent "arg" as well as for a written null; only an operation without an
    // argument accepts it.
    if (v.is_null()) {
        if (op.arg == Arg::None) return {};
        throw LoadError(file, place, "operation '" + op.name + "' needs an \"arg\"");
    }
    switch (op.arg) {
    case Arg::None: throw LoadError(file, place, "operation '" + op.name + "' takes no argument");
    case Arg::Int:
        // The JSON type counts, not just the value: 3 is accepted, 3.0 is a floating-point number
        // and is refused.
        if (v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX)
            return EventArg::ofInt(static_cast<int>(v.get<std::int64_t>()));
        throw LoadError(file, place, "operation '" + op.name + "' takes a whole number");
    case Arg::Float:
        // The bound lies well below the largest float (about 3.4e38), so the cast cannot overflow.
        if (v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) < 1e30)
            return EventArg::ofFloat(static_cast<float>(v.get<double>()));
        throw LoadError(file, place, "operation '" + op.name + "' takes a number");
    case Arg::Enum: {
        const EnumDef* e = findEnum(op.enumName);
        // An enum value may be given by name or by number, but a number must have a name: for
        // setHitBox, "clear" and 1 both give 1, while 2 is refused.
        if (e && v.is_string())
            if (auto n = e->find(v.get<std::string>())) return EventArg::ofInt(*n);
        if (e && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX)
            if (e->nameOf(static_cast<std::int32_t>(v.get<std::int64_t>())))
                return EventArg::ofInt(static_cast<int>(v.get<std::int64_t>()));
        throw LoadError(file, place, "operation '" + op.name + "' takes a " + op.enumName + " value");
    }
    }
    // Each case above returns or throws, so only an argument kind without a case gets here.
    return {};
}

AnimationClip readClip(const std::string& name, const std::string& image, const json& j, const std::string& file,
                       const std::string& place) {
    if (!j.is_object()) throw LoadError(file, place, "a clip must be an object");
    AnimationClip c;
    c.name = name;
    c.image = image;
    // operator[] on a const json needs the key to exist, hence the contains test. An absent key
    // becomes null and fails the list test below with the same message as a wrong type.
    const json& frames = j.contains("frames") ? j["frames"] : json();
    if (!frames.is_array() || frames.empty() || frames.size() > 4096)
        throw LoadError(file, place, "\"frames\" must be a list of 1 to 4096 picture indices");
    for (const json& f : frames) {
        if (!f.is_number_integer() || f.get<std::int64_t>() < 0 || f.get<std::int64_t>() > 1000000)
            throw LoadError(file, place, "a frame must be a picture index from 0 to 1000000");
        c.frames.push_back(static_cast<int>(f.get<std::int64_t>()));
    }
    // "durations" wins over "duration" when both are present. With neither, each picture lasts 0.1
    // s.
    if (j.contains("durations")) {
        const json& d = j["durations"];
        if (!d.is_array() || d.size() != c.frames.size())
            throw LoadError(file, place, "\"durations\" must hold one number per frame");
        for (const json& s : d) c.frameDurations.push_back(seconds(s, file, place, "a duration"));
    } else {
        const float each = j.contains("duration") ? seconds(j["duration"], file, place, "\"duration\"") : 0.1f;
        c.frameDurations.assign(c.frames.size(), each);
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) throw LoadError(file, place, "\"loop\" must be true or false");
        c.loop = j["loop"].get<bool>();
    }
    if (j.contains("events")) {
        const json& events = j["events"];
        if (!events.is_array() || events.size() > 256) throw LoadError(file, place, "\"events\" must be a list of at most 256");
        for (std::size_t k = 0; k < events.size(); ++k) {
            const json& e = events[k];
            const std::string at = place + " > event " + std::to_string(k + 1);
            if (!e.is_object() || !e.contains("call") || !e["call"].is_string())
                throw LoadError(file, at, "an event needs a \"call\" naming an operation");
            const std::string call = e["call"].get<std::string>();
            const OperationDef* op = anyOperation(call);
            if (!op) throw LoadError(file, at, "unknown operation '" + call + "'");
            AnimationEvent ev;
            ev.operation = call;
            const json time = e.contains("time") ? e["time"] : json(0.0);
            // "end" takes the clip's length exactly, which passes the test below and satisfies
            // checkAnimations. A written decimal can miss the computed float length by a rounding
            // step. Without a "time" the event falls at 0.
            if (time.is_string() && time.get<std::string>() == "end") ev.time = c.length();
            else ev.time = seconds(time, file, at, "\"time\"");
            if (ev.time > c.length()) throw LoadError(file, at, "the event's time lies past the clip's end");
            ev.arg = readArg(*op, e.contains("arg") ? e["arg"] : json(), file, at);
            c.events.push_back(std::move(ev));
        }
        sortEvents(c);
    }
    return c;
}

} // namespace

// An unknown animator gets a shared empty set instead of a null pointer, so checkAnimations can
// search the result without testing it first.
std::shared_ptr<const AnimationSet> AnimationLibrary::find(std::string_view animator) const {
    auto it = sets.find(animator);
    if (it != sets.end()) return it->second;
    static const std::shared_ptr<const AnimationSet> none = std::make_shared<AnimationSet>();
    return none;
}

AnimationLibrary builtinAnimations() {
    AnimationLibrary lib;
    for (const render::sprites::ClipSpec& entry : render::sprites::kClips) {
        // The sheet name serves as the animator name; the first entry of a sheet creates its set
        // and later ones add to it.
        auto& set = lib.sets[std::string(entry.sheet)];
        if (!set) set = std::make_shared<AnimationSet>();
        AnimationClip c = clipOf(entry);
        if (entry.sheet == "player") addAttackEvents(c);
        set->clips.push_back(std::move(c));
    }
    return lib;
}

void loadAnimations(AnimationLibrary& library, std::string_view text, const std::string& file) {
    if (text.size() > (8u << 20)) throw LoadError(file, "", "animation file larger than 8 MiB");
    if (!nestingWithin(text, 32)) throw LoadError(file, "", "animation file nested deeper than 32 levels");
    // The last argument turns parser exceptions off: bad text gives a discarded value, which
    // becomes a LoadError here.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) throw LoadError(file, "", "not valid JSON");
    if (!root.is_object() || !root.contains("animators") || !root["animators"].is_object())
        throw LoadError(file, "", "expected an object with \"animators\"");
    for (const auto& [animator, body] : root["animators"].items()) {
        const std::string place = placeOf(animator);
        if (!body.is_object()) throw LoadError(file, place, "an animator must be an object");
        std::string image = animator;
        if (body.contains("image")) {
            if (!body["image"].is_string()) throw LoadError(file, place, "\"image\" must be a sprite sheet name");
            image = body["image"].get<std::string>();
        }
        // Works on a copy, because find hands out shared sets: whoever holds the earlier one keeps
        // it unchanged.
        auto merged = std::make_shared<AnimationSet>();
        if (auto it = library.sets.find(animator); it != library.sets.end()) *merged = *it->second;
        // A given "image" also moves the inherited clips to that sheet. Without one they keep
        // theirs, and only clips read from this file use the animator's name.
        if (body.contains("image"))
            for (AnimationClip& c : merged->clips) c.image = image;
        if (body.contains("clips")) {
            if (!body["clips"].is_object()) throw LoadError(file, place, "\"clips\" must be an object of clips by state name");
            for (const auto& [name, j] : body["clips"].items()) {
                AnimationClip c = readClip(name, image, j, file, placeOf(animator, name));
                bool replaced = false;
                for (AnimationClip& old : merged->clips)
                    if (old.name == name) {
                        // The old clip is replaced whole, events included. A file that redefines
                        // the player's "Attack" just to change its frames must list the events
                        // again, or the closing check refuses it.
                        old = c;
                        replaced = true;
                    }
                if (!replaced) merged->clips.push_back(std::move(c));
            }
        }
        library.sets[animator] = merged;
    }
    // Only the first problem is reported. A library without the player's attack clips fails even
    // if the file never mentions the player, so the built-in clips must be there first or the file
    // must supply them.
    for (const std::string& problem : checkAnimations(library)) throw LoadError(file, "", problem);
}

std::vector<std::string> checkAnimations(const AnimationLibrary& library) {
    std::vector<std::string> problems;
    const std::shared_ptr<const AnimationSet> player = library.find("player");
    for (const char* name : {"Attack", "Shoot"}) {
        const AnimationClip* c = player->find(name);
        if (!c) {
            problems.push_back(placeOf("player", name) + ": missing: the attack would never end");
            continue;
        }
        bool ends = false;
        // The closing event must sit at the clip's very end; one placed earlier does not count.
        for (const AnimationEvent& e : c->events)
            if (e.operation == "PlayerBackToNormalState" && e.time >= c->length()) ends = true;
        if (!ends || c->loop)
            problems.push_back(placeOf("player", name) +
                               ": must not loop and must end with PlayerBackToNormalState, or the attack never ends");
    }
    return problems;
}

} // namespace ledge::content
