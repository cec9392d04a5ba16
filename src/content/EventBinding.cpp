/*
 * Turns the text of an event list into calls bound to objects of the level being built, and
 * carries out the calls that act on a whole object. parseEventList cuts the text at ';' and hands
 * each entry to bindEntry, which peels off argument, target and component in that order, finds the
 * object through the ValueContext callbacks and looks the operation up in the field registry. Only
 * then is the argument read, because the operation decides its kind. The first bad entry ends the
 * parse with a message in error.
 */
#include "content/EventBinding.h"

#include <charconv>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge::content {

void ObjectCommands::Destroy() { gameObject().destroy(); }

// The delayed call is given by name, so the text must stay equal to the operation name that
// describe() registers for Destroy.
void ObjectCommands::DestroyAfter(float seconds) { scene().callLater(*this, "Destroy", seconds); }

// The argument is an int used as a flag: 0 deactivates, and 2 or -1 activates just as 1 does.
void ObjectCommands::SetActive(int active) { gameObject().setActive(active != 0); }

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Walks down one child name per round: for "Arm/Hand" it looks for Arm under root, then for Hand
// under Arm. An empty path gives root itself, and the first name not found gives null.
GameObject* childByPath(GameObject& root, std::string_view path) {
    GameObject* at = &root;
    while (!path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view name = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        at = at->findChild(name);
        if (!at) return nullptr;
    }
    return at;
}

// Finds the part of a target before the first '/'. Null always comes with a message in error.
GameObject* resolveBase(std::string_view target, const ValueContext& ctx, std::string& error) {
    if (target.empty() || target == "self") {
        if (!ctx.self) error = "'self' has no object here";
        return ctx.self;
    }
    if (target.front() == '#') {
        std::uint32_t id = 0;
        const std::string_view digits = target.substr(1);
        // The whole rest must be digits, so "#12" gives 12 while "#12a" stops early and is
        // refused. Id 0 is refused too, since it stands for no object.
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        if (ec != std::errc() || p != digits.data() + digits.size() || id == 0) {
            error = "bad object id " + inQuotes(target);
            return nullptr;
        }
        GameObject* o = ctx.objectById ? ctx.objectById(id) : nullptr;
        if (!o) error = "no object has id " + std::to_string(id);
        return o;
    }
    // The lookup may explain its failure in why; that text is preferred over the general message.
    std::string why;
    GameObject* o = ctx.objectByName ? ctx.objectByName(target, why) : nullptr;
    if (!o) error = why.empty() ? "no object is called " + inQuotes(target) : why;
    return o;
}

// "base" or "base/child/...", the base being self, #id or a name.
GameObject* resolveTarget(std::string_view target, const ValueContext& ctx, std::string& error) {
    // Without a slash the position is npos, and substr(0, npos) then takes the whole target as the
    // base.
    const std::size_t slash = target.find('/');
    GameObject* base = resolveBase(target.substr(0, slash), ctx, error);
    if (!base || slash == std::string_view::npos) return base;
    GameObject* child = childByPath(*base, target.substr(slash + 1));
    if (!child) error = "object '" + base->name + "' has no child " + inQuotes(target.substr(slash + 1));
    return child;
}

bool hasComponentNamed(const GameObject& o, std::string_view type) {
    for (const auto& c : o.components())
        if (type == c->typeName()) return true;
    return false;
}

// The operation `name` as some component of `o` (or the object itself) offers it.
const OperationDef* findOnObject(const GameObject& o, std::string_view name, std::string& component) {
    // Components are asked in the object's own order and the first one offering the operation
    // wins. Component types the registry does not list are passed over.
    for (const auto& c : o.components())
        if (const ComponentDef* d = findComponentDef(c->typeName()))
            if (const OperationDef* op = d->findOperation(name)) {
                component = d->type;
                return op;
            }
    // The object's own operations come last, so a component's operation of the same name takes
    // precedence. The result is used without a null check because buildTable puts "GameObject" in
    // the registry.
    if (const OperationDef* op = findComponentDef("GameObject")->findOperation(name)) {
        component = "GameObject";
        return op;
    }
    return nullptr;
}

// Converts the argument text to the kind the operation declares. One pair of matching quotes is
// dropped first, so 'AttackHitBox' and AttackHitBox mean the same.
std::optional<EventArg> readArgument(const OperationDef& op, std::string_view text, std::string& error) {
    text = trim(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    const std::string bad = "operation '" + op.name + "' ";
    switch (op.arg) {
    case OperationDef::Arg::None:
        if (!text.empty()) {
            error = bad + "takes no argument";
            return std::nullopt;
        }
        return EventArg::none();
    case OperationDef::Arg::Int: {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size()) {
            error = bad + "takes a whole number, got " + inQuotes(text);
            return std::nullopt;
        }
        return EventArg::ofInt(v);
    }
    case OperationDef::Arg::Float: {
        double v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars also accepts "inf" and "nan", which the finite test refuses; the 1e30 bound
        // keeps the cast to float in range.
        if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || std::fabs(v) > 1e30) {
            error = bad + "takes a number, got " + inQuotes(text);
            return std::nullopt;
        }
        return EventArg::ofFloat(static_cast<float>(v));
    }
    case OperationDef::Arg::Enum: {
        const EnumDef* e = findEnum(op.enumName);
        if (e)
            if (auto v = e->find(text)) return EventArg::ofInt(*v);
        // A number is accepted in place of a value name, but only if the enumeration has a value
        // with that number.
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && p == text.data() + text.size() && e && e->nameOf(v)) return EventArg::ofInt(v);
        error = bad + "takes a " + op.enumName + " value, got " + inQuotes(text);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

bool bindEntry(std::string_view entry, const ValueContext& ctx, EventList& list, std::string& error) {
    // Split off the argument first: it may contain ':' or '.' ("DestroyAfter(1.5)").
    std::string_view argument;
    bool hasArgument = false;
    if (const std::size_t open = entry.find('('); open != std::string_view::npos) {
        if (entry.back() != ')') {
            error = "missing ')' in " + inQuotes(entry);
            return false;
        }
        // The 2 counts both parentheses: in "DestroyAfter(1.5)" open is 12 and the size 17, so 3
        // characters from position 13 are taken.
        argument = entry.substr(open + 1, entry.size() - open - 2);
        entry = trim(entry.substr(0, open));
        hasArgument = true;
    }
    // With no ':' the target stays empty, which resolveBase reads as "self".
    std::string_view target, call = entry;
    if (const std::size_t colon = entry.find(':'); colon != std::string_view::npos) {
        target = trim(entry.substr(0, colon));
        call = trim(entry.substr(colon + 1));
    }
    std::string_view component, operation = call;
    if (const std::size_t dot = call.find('.'); dot != std::string_view::npos) {
        component = trim(call.substr(0, dot));
        operation = trim(call.substr(dot + 1));
    }
    if (operation.empty()) {
        error = "no operation in " + inQuotes(entry);
        return false;
    }
    GameObject* object = resolveTarget(target, ctx, error);
    if (!object) return false;

    const OperationDef* op = nullptr;
    std::string componentName(component);
    if (!component.empty()) {
        const ComponentDef* def = findComponentDef(component);
        if (!def) {
            error = "unknown component " + inQuotes(component);
            return false;
        }
        // "GameObject" is exempt from this test since it names the object itself, not a component
        // it carries.
        if (component != "GameObject" && !hasComponentNamed(*object, component)) {
            error = "object '" + object->name + "' has no " + std::string(component);
            return false;
        }
        op = def->findOperation(operation);
        if (!op) {
            error = std::string(component) + " has no operation " + inQuotes(operation);
            return false;
        }
    } else {
        op = findOnObject(*object, operation, componentName);
        if (!op) {
            error = "no component of object '" + object->name + "' has an operation " + inQuotes(operation);
            return false;
        }
    }
    // Missing parentheses are read as an empty argument, so "Destroy" and "Destroy()" are equal,
    // and an operation that needs a number reports the absence.
    std::optional<EventArg> arg = readArgument(*op, hasArgument ? argument : std::string_view{}, error);
    if (!arg) return false;
    // The registry's "GameObject" is no real component, so the call is bound to ObjectCommands,
    // added here on first use and shared by later entries for the same object.
    if (componentName == "GameObject") {
        if (!object->getComponent<ObjectCommands>()) object->addComponent<ObjectCommands>();
        componentName = "ObjectCommands";
    }
    list.add(*object, componentName, op->name, std::move(*arg));
    return true;
}

} // namespace

// Entries are bound in text order. Cutting at ';' happens before anything else is looked at, so an
// argument cannot contain one, even in quotes.
std::optional<EventList> parseEventList(std::string_view text, const ValueContext& ctx, std::string& error) {
    EventList list;
    while (!text.empty()) {
        const std::size_t cut = text.find(';');
        const std::string_view entry = trim(text.substr(0, cut));
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        // Lets a trailing ';' or a doubled one pass without an error.
        if (entry.empty()) continue;
        if (!bindEntry(entry, ctx, list, error)) return std::nullopt;
    }
    return list;
}

} // namespace ledge::content
