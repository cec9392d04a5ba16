#pragma once
// The input of a live front end: every source that can hold a button (each key, each gamepad
// control, each finger on the touch controls) is tracked on its own, a button is held while any
// source holds it, and the result goes through an InputLatch so that no press is lost between two
// logic frames. Two keys bound to one button (Left and A) therefore never cancel each other.
#include "host/FrameInput.h"
#include "host/InputLatch.h"
#include "host/InputMapping.h"

#include <cstdint>
#include <vector>

namespace ledge::host {

class LiveInput {
  public:
    // One key, one gamepad control or one finger, numbered by the front end. The ranges below keep
    // the kinds apart; within a range the front end numbers freely (scancode, button, pointer id).
    using Source = std::uint32_t;
    static constexpr Source kKeySources = 0x0000'0000;
    static constexpr Source kPadSources = 0x1000'0000;
    static constexpr Source kTouchSources = 0x2000'0000;

    LiveInput();

    // `source` starts or stops holding `button`; repeats change nothing.
    void hold(Source source, Button button);
    void letGo(Source source, Button button);
    // `source` (a stick or a finger on the pad) now holds exactly these directions.
    void setDirections(Source source, Directions directions);
    // `source` lets go of everything it holds (a finger lifts, a pad is unplugged).
    void letGoAll(Source source);
    // Every source lets go, for example when the window loses focus.
    void releaseAll();

    // What is physically held now, before latching.
    FrameInput held() const;
    // The input of the logic frame about to run; call once per frame.
    FrameInput consume() { return latch_.consume(); }

  private:
    struct Hold {
        Source source;
        Button button;
    };

    bool anyHolds(Button button) const;

    std::vector<Hold> holds_; // a handful at a time; searched linearly
    InputLatch latch_;
};

} // namespace ledge::host
