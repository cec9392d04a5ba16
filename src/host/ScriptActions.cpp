/*
 * Prepares the Call and Set events of an input script against a level, then carries them out one
 * at a time. bind resolves the names and stores an event list or a map id under each event's
 * script line; apply looks that line up and does nothing if it finds no entry. bind must therefore
 * run first, with the script whose events apply will get.
 */
#include "host/ScriptActions.h"

#include "content/EventBinding.h"
#include "content/FieldRegistry.h"

#include <charconv>

namespace ledge::host {
namespace {

// "#16" or a unique name: the placed object's map id, or 0 with the reason.
std::uint32_t objectNamed(const content::Level& level, const std::string& text, std::string& why) {
    // The id is returned without checking that the level has such an object. A lone '#' is treated
    // as a name.
    if (text.size() > 1 && text[0] == '#') {
        std::uint32_t id = 0;
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
        // The whole rest must be digits: "#16a" is refused.
        if (error == std::errc() && end == text.data() + text.size()) return id;
        why = "expected an object id after '#', got " + content::inQuotes(text);
        return 0;
    }
    std::uint32_t found = 0;
    int count = 0;
    for (const content::PlacedObject& o : level.placed)
        if (o.root && o.root->name == text && ++count == 1) found = o.mapId;
    if (count == 0) why = "there is no object called " + content::inQuotes(text);
    if (count > 1) why = std::to_string(count) + " objects are called " + content::inQuotes(text) + ": name one by '#id'";
    // An ambiguous name gives 0 like an unknown one, never the first match.
    return count == 1 ? found : 0;
}

content::ValueContext contextOf(const content::Level& level, const content::LayerNames& layers) {
    // The context keeps the address of `layers` and its functions refer to `level`, so both must
    // outlive it. The objects it hands out still belong to the level.
    content::ValueContext ctx;
    ctx.layers = &layers;
    ctx.objectById = [&level](std::uint32_t id) -> GameObject* {
        for (const content::PlacedObject& o : level.placed)
            if (o.mapId == id) return o.root.get();
        return nullptr;
    };
    ctx.objectByName = [&level](std::string_view name, std::string& why) -> GameObject* {
        const std::uint32_t id = objectNamed(level, std::string(name), why);
        // Id 0 means the lookup failed, so it must not match an object whose mapId is 0.
        for (const content::PlacedObject& o : level.placed)
            if (id && o.mapId == id) return o.root.get();
        return nullptr;
    };
    return ctx;
}

} // namespace

void ScriptActions::bind(const InputScript& script, const std::string& name) {
    // A named local, because `ctx` holds a pointer to it until bind returns.
    const content::LayerNames layers = tuning_.layerNames();
    const content::ValueContext ctx = contextOf(level_, layers);
    for (const ScriptEvent& e : script.events()) {
        std::string why;
        if (e.kind == ScriptEvent::Kind::Call) {
            std::optional<EventList> list = content::parseEventList(e.text, ctx, why);
            if (!list) throw InputScriptError(name, e.line, why);
            calls_[e.line] = std::move(*list);
        } else if (e.kind == ScriptEvent::Kind::Set) {
            const std::uint32_t id = objectNamed(level_, e.text, why);
            // Checked only once the object is resolved, so the first reason is not overwritten.
            if (why.empty()) why = tuning_.check(id, e.property, e.value);
            if (!why.empty()) throw InputScriptError(name, e.line, why);
            sets_[e.line] = id;
        }
    }
}

void ScriptActions::apply(const ScriptEvent& e) {
    if (e.kind == ScriptEvent::Kind::Call) {
        if (const auto found = calls_.find(e.line); found != calls_.end()) found->second.invoke();
    } else if (e.kind == ScriptEvent::Kind::Set) {
        if (const auto found = sets_.find(e.line); found != sets_.end()) {
            // A change can be refused here even after the check in bind; the reason goes to the
            // scene's log and nothing is thrown for it.
            const std::string refused = tuning_.apply(found->second, e.property, e.value, e.frame);
            if (!refused.empty() && level_.scene) level_.scene->log().write(level_.scene->frame(), "script: " + refused);
        }
    }
}

} // namespace ledge::host
