#pragma once
// A trigger area's listener for the trigger benchmark: counts the contacts reported to it.
#include <cstdint>

#include "platform/Component.h"

namespace ledge::bench {

class TouchCounter : public Component {
public:
    LEDGE_COMPONENT(TouchCounter)
    std::uint64_t entered = 0;
    std::uint64_t stayed = 0;

    void triggerEnter(Collider&) override { ++entered; }
    void triggerStay(Collider&) override { ++stayed; }
};

} // namespace ledge::bench
