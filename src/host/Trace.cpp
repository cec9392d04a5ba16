/*
 * Writes the state of a scene as one line of JSON per frame: the player's values, lists of enemies
 * and solids, pickups and component fields if the options ask for them, and the new log lines.
 * appendFrame() fixes the order and the helpers append to the same string, most of them starting
 * with the comma that parts them from what came before. The lists skip destroyed and inactive
 * objects. Between calls appendFrame() updates only logSeen_, its place in the scene's log.
 */
#include "host/Trace.h"

#include "combat/Health.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "level/Checkpoint.h"
#include "level/Door.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "level/Spring.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "solids/FallingPlatform.h"
#include "solids/MovingBlock.h"
#include "solids/MovingPlatform.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace ledge::host {
namespace {

// A 64-bit value needs at most 20 characters, a sign and 19 digits, so the buffer has room to
// spare.
void appendInt(std::string& out, long long value) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, error == std::errc{} ? static_cast<std::size_t>(end - digits) : 0);
}

// The key is not escaped, so it must be plain text without quotes or backslashes.
void appendKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

// Writes no comma of its own; callers put one first. An object without Health still gets the
// member, as null.
void appendHealth(std::string& out, const GameObject& object) {
    appendKey(out, "health");
    if (const Health* h = object.getComponent<Health>()) appendInt(out, h->health);
    else out += "null";
}

// The fields every listed object starts with: its type, name and position.
void appendObjectHead(std::string& out, std::string_view type, const GameObject& object) {
    // Leaves the JSON object open: the caller adds its own members and the closing brace.
    out += "{\"type\":";
    appendJsonString(out, type);
    out += ",\"name\":";
    appendJsonString(out, object.name);
    const Vec3 p = object.position();
    out += ",\"x\":";
    appendJsonNumber(out, p.x);
    out += ",\"y\":";
    appendJsonNumber(out, p.y);
}

void appendPlayer(std::string& out, const Player* player) {
    // The same keys are written as null, so a reader finds them in a frame without a player too.
    if (!player) {
        out += ",\"x\":null,\"y\":null,\"speedX\":null,\"speedY\":null,\"state\":null,\"facing\":null,"
               "\"onGround\":null,\"health\":null";
        return;
    }
    const Vec3 p = player->gameObject().position();
    out += ",\"x\":";
    appendJsonNumber(out, p.x);
    out += ",\"y\":";
    appendJsonNumber(out, p.y);
    out += ",\"speedX\":";
    appendJsonNumber(out, player->Speed.x);
    out += ",\"speedY\":";
    appendJsonNumber(out, player->Speed.y);
    out += ",\"state\":";
    appendJsonString(out, stateNameOf(*player));
    out += ",\"facing\":";
    appendInt(out, sign(player->Facing));
    out += ",\"onGround\":";
    out += player->onGround ? "true" : "false";
    out += ',';
    appendHealth(out, player->gameObject());
}

void appendEnemies(std::string& out, const Scene& scene) {
    out += ",\"enemies\":[";
    bool first = true;
    // Scene order, whatever the kind, so the list reads like the level.
    for (const GameObject* o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        // Entries are per component, not per object: an object with two matching components is
        // listed twice, with the same name and position.
        for (const auto& c : o->components()) {
            const char* type = nullptr;
            const char* state = nullptr;
            Facings facing = Facings::None;
            // dynamic_cast also matches a class derived from the one named, which would be listed
            // under the base's type name. The order of the tests matters if one listed type ever
            // derives from another.
            if (const auto* crawler = dynamic_cast<const WallCrawlerEnemy*>(c.get())) {
                type = "WallCrawlerEnemy";
                state = stateNameOf(*crawler);
                facing = crawler->Facing;
            } else if (const auto* worm = dynamic_cast<const WormEnemy*>(c.get())) {
                type = "WormEnemy";
                state = stateNameOf(*worm);
                facing = worm->Facing;
            } else {
                continue;
            }
            // The comma goes before an entry, and only once a component has matched, so skipped
            // ones leave no stray commas.
            if (!first) out += ',';
            first = false;
            appendObjectHead(out, type, *o);
            out += ",\"state\":";
            appendJsonString(out, state);
            out += ",\"facing\":";
            appendInt(out, sign(facing));
            out += ',';
            appendHealth(out, *o);
            out += '}';
        }
    }
    out += ']';
}

// All three kinds share one set of members. A falling platform has no speed read, so it shows
// Vec2's default, and the two moving kinds have a null state.
void appendSolids(std::string& out, const Scene& scene) {
    out += ",\"solids\":[";
    bool first = true;
    for (const GameObject* o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            const char* type = nullptr;
            Vec2 speed;
            const char* state = nullptr;
            if (const auto* platform = dynamic_cast<const MovingPlatform*>(c.get())) {
                type = "MovingPlatform";
                speed = platform->Speed;
            } else if (const auto* block = dynamic_cast<const MovingBlock*>(c.get())) {
                type = "MovingBlock";
                speed = block->Speed;
            } else if (const auto* falling = dynamic_cast<const FallingPlatform*>(c.get())) {
                type = "FallingPlatform";
                state = stateNameOf(*falling);
            } else {
                continue;
            }
            if (!first) out += ',';
            first = false;
            appendObjectHead(out, type, *o);
            out += ",\"speedX\":";
            appendJsonNumber(out, speed.x);
            out += ",\"speedY\":";
            appendJsonNumber(out, speed.y);
            out += ",\"state\":";
            if (state) appendJsonString(out, state);
            else out += "null";
            out += ',';
            appendHealth(out, *o);
            out += '}';
        }
    }
    out += ']';
}

// Pickups and the other things the player touches, with whether they can still act.
void appendPickups(std::string& out, const Scene& scene) {
    out += ",\"pickups\":[";
    bool first = true;
    // A used pickup stays in the list with "available" false for as long as its object is active;
    // it drops out once the object is destroyed or inactive.
    for (const GameObject* o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            const char* type = nullptr;
            bool available = false;
            if (const auto* refill = dynamic_cast<const Refill*>(c.get())) {
                type = "Refill";
                available = refill->isPickable();
            } else if (const auto* potion = dynamic_cast<const HealthPotion*>(c.get())) {
                type = "HealthPotion";
                available = potion->isPickable();
            } else if (const auto* checkpoint = dynamic_cast<const Checkpoint*>(c.get())) {
                type = "Checkpoint";
                available = checkpoint->Pickable;
            } else if (const auto* door = dynamic_cast<const Door*>(c.get())) {
                type = "Door";
                available = door->Pickable;
            } else if (const auto* spring = dynamic_cast<const Spring*>(c.get())) {
                type = "Spring";
                available = spring->playerCanUse;
            } else {
                continue;
            }
            if (!first) out += ',';
            first = false;
            appendObjectHead(out, type, *o);
            out += ",\"available\":";
            out += available ? "true" : "false";
            out += '}';
        }
    }
    out += ']';
}

// Writes a component's described fields as JSON members while the component walks through them.
class FieldValues final : public Describer {
  public:
    explicit FieldValues(std::string& out) : out_(out) {}

  protected:
    // Called for each field a component describes. Writes just the members, separated by commas;
    // the surrounding braces belong to appendComponents().
    void onField(const FieldRef& f) override {
        // Must come before the comma and the name, so that a component describing only events adds
        // nothing and is dropped by appendComponents().
        if (f.type == FieldType::Events) return;
        if (any_) out_ += ',';
        any_ = true;
        appendJsonString(out_, f.name);
        out_ += ':';
        switch (f.type) {
        case FieldType::Bool: out_ += *f.as<bool>() ? "true" : "false"; break;
        case FieldType::Int:
        case FieldType::Layer: appendInt(out_, *f.as<std::int32_t>()); break;
        case FieldType::Float: appendJsonNumber(out_, *f.as<float>()); break;
        case FieldType::Vec2: {
            const Vec2& v = *f.as<Vec2>();
            out_ += '[';
            appendJsonNumber(out_, v.x);
            out_ += ',';
            appendJsonNumber(out_, v.y);
            out_ += ']';
            break;
        }
        case FieldType::Color: {
            const Color& c = *f.as<Color>();
            out_ += '[';
            // Every channel is followed by a comma, and the last one is then overwritten with the
            // closing bracket: "[1,0.5,0,1," ends as "[1,0.5,0,1]".
            for (const float channel : {c.r, c.g, c.b, c.a}) {
                appendJsonNumber(out_, channel);
                out_ += ',';
            }
            out_.back() = ']';
            break;
        }
        case FieldType::String: appendJsonString(out_, *f.as<std::string>()); break;
        case FieldType::LayerSet: appendInt(out_, static_cast<long long>(*f.as<LayerMask>())); break;
        case FieldType::Enum:
        case FieldType::Object:
        case FieldType::Component: {
            // These types are read through FieldValue instead of a typed pointer: value.i holds an
            // enum's number, value.object the object referred to.
            FieldValue value;
            f.read(value);
            const char* name = nullptr;
            // An enum without a table of names, or with a value the table does not name, is
            // written as its number. Object and Component fields are both written as an object's
            // name, or null.
            if (f.type == FieldType::Enum && f.options.values) name = f.options.values->nameOf(value.i);
            if (f.type == FieldType::Enum && !name) appendInt(out_, value.i);
            else if (f.type == FieldType::Enum) appendJsonString(out_, name);
            else if (value.object) appendJsonString(out_, value.object->name);
            else out_ += "null";
            break;
        }
        case FieldType::Events: break;
        }
    }

  private:
    std::string& out_;
    bool any_ = false;
};

// allFields overrides the list of types. Otherwise the name must equal typeName() exactly, so a
// base class's name does not select derived types.
bool traced(const TraceOptions& options, const Component& c) {
    if (options.allFields) return true;
    const std::string_view type = c.typeName();
    return std::find(options.componentTypes.begin(), options.componentTypes.end(), type) != options.componentTypes.end();
}

void appendComponents(std::string& out, const Scene& scene, const TraceOptions& options) {
    out += ",\"components\":[";
    bool first = true;
    for (GameObject* o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (!traced(options, *c)) continue;
            // Taken before the comma is written, so that cutting back to it removes the comma
            // along with the unfinished entry.
            const std::size_t start = out.size();
            if (!first) out += ',';
            out += "{\"type\":";
            appendJsonString(out, c->typeName());
            out += ",\"name\":";
            appendJsonString(out, o->name);
            out += ",\"fields\":{";
            const std::size_t fieldsAt = out.size();
            FieldValues values(out);
            c->describe(values);
            // Whether a component describes anything is known only after describe() has run, so
            // the entry is begun first and taken back if no field arrived.
            if (out.size() == fieldsAt) {
                out.resize(start); // nothing described: not listed
                continue;
            }
            out += "}}";
            // Set only for an entry that stays. Set any earlier, a dropped first entry would leave
            // the next one with a comma in front.
            first = false;
        }
    }
    out += ']';
}

} // namespace

void appendJsonNumber(std::string& out, float value) {
    // JSON has no NaN or infinity, so both become null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f is written as 0.1, and the result does not depend on the locale.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error != std::errc{}) {
        out += "null";
        return;
    }
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Writes the text with its quotes. Quotes, backslashes and control characters are escaped; other
// bytes, including those of UTF-8 sequences, pass through unchanged.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below without this cast.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Appends to out without clearing it. Each call uses up the log lines it writes, so a second call
// for the same frame would show an empty log.
void TraceWriter::appendFrame(std::string& out) {
    const std::uint64_t stepped = scene_.frame();
    out += "{\"frame\":";
    // Frames are numbered from 0, so the first step is frame 0. A scene not stepped yet also gives
    // 0, where the subtraction would wrap.
    appendInt(out, stepped > 0 ? static_cast<long long>(stepped - 1) : 0);

    const Player* player = nullptr;
    // Stops at the first active object with a Player. If none has one, player is still null and
    // appendPlayer() writes nulls.
    for (const GameObject* o : scene_.objects())
        if (!o->isDestroyed() && o->activeInHierarchy())
            if ((player = o->getComponent<Player>())) break;
    appendPlayer(out, player);
    appendEnemies(out, scene_);
    appendSolids(out, scene_);
    if (options_.pickups) appendPickups(out, scene_);
    if (options_.allFields || !options_.componentTypes.empty()) appendComponents(out, scene_, options_);

    out += ",\"log\":[";
    const auto& lines = scene_.log().lines();
    if (logSeen_ > lines.size()) logSeen_ = 0; // someone cleared the log
    for (std::size_t i = logSeen_; i < lines.size(); ++i) {
        if (i > logSeen_) out += ',';
        appendJsonString(out, lines[i].text);
    }
    logSeen_ = lines.size();
    // The newline ends the record, and line breaks inside strings are escaped, so each frame takes
    // exactly one line.
    out += "]}\n";
}

} // namespace ledge::host
