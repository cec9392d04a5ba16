#pragma once
// The calls and sets of an input script, bound to the level it plays: each is checked before the
// run starts (a target, operation, object or field the level lacks is an error naming the
// script's line) and then done at its frame.
#include "content/Level.h"
#include "host/InputScript.h"
#include "host/Tuning.h"
#include "platform/EventList.h"

#include <map>
#include <string>

namespace ledge::host {

class ScriptActions {
  public:
    // The level must outlive the actions.
    explicit ScriptActions(content::Level& level) : level_(level), tuning_(level) {}

    // Binds every call and set of `script`; throws InputScriptError "<name>:<line>: <why>" for the
    // first one the level cannot do.
    void bind(const InputScript& script, const std::string& name);
    // Does one bound call or set (the session hands them over just before their frame).
    void apply(const ScriptEvent& event);

  private:
    content::Level& level_;
    Tuning tuning_;
    std::map<int, EventList> calls_;   // by script line
    std::map<int, std::uint32_t> sets_; // the object's map id, by script line
};

} // namespace ledge::host
