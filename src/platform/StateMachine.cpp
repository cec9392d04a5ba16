/*
 * Unregisters a machine by erasing every matching pointer; an absent one changes nothing.
 */
#include "platform/StateMachine.h"

#include <algorithm>

namespace ledge {

void StateMachineRunner::remove(StateMachineBase* machine) {
    machines_.erase(std::remove(machines_.begin(), machines_.end(), machine), machines_.end());
}

} // namespace ledge
