#pragma once
// A scene event list: callbacks configured in level data, each naming a target object, optionally
// a component class on it, an operation and an argument. Invoking the list calls each in order; a
// target that has been destroyed is skipped.
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace ledge {

class EventList {
public:
    struct Entry {
        Ref<GameObject> target;
        std::string component; // class name, or empty for every component that has the operation
        std::string operation;
        EventArg arg;
    };

    std::vector<Entry> entries;

    bool empty() const { return entries.empty(); }
    void add(GameObject& target, std::string component, std::string operation, EventArg arg = {}) {
        entries.push_back({Ref<GameObject>(&target), std::move(component), std::move(operation), std::move(arg)});
    }
    void invoke() const {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (GameObject* t = e.target.get()) t->callAll(e.operation, e.arg, e.component);
        }
    }
    void remap(const CloneMap& map) {
        for (Entry& e : entries) e.target.remap(map);
    }
};

} // namespace ledge
