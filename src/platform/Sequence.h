#pragma once
// Timed sequences: coroutines run by the scene on behalf of a component.
//
//   Sequence Dash::run() { setSpeed(); co_await WaitSeconds{0.15f}; co_await WaitFrame{}; finish(); }
//   id = scene().startSequence(*this, run());
//
// A started sequence runs up to its first wait inside the call that started it. "Waited s seconds"
// means: it resumes in the first later frame whose game time, less the time of the frame in which
// the wait began, is at least s (within 1e-6 s). A frame wait resumes in the next frame. The scene
// resumes sequences once per frame, after the frame phase, in the order they were started. A
// sequence ends with its component's object (destroyed or deactivated) or when stopped.
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/Coroutine.h"

namespace ledge {

class Scene;

using SequenceId = std::uint32_t; // 0 means none

class Sequence {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds };
        Scene* scene = nullptr;
        Wait wait = Wait::None;
        float seconds = 0.0f;
        double since = 0.0;
        std::uint64_t sinceFrame = 0;

        Sequence get_return_object() { return Sequence(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    // Hands the coroutine over to its new owner (the scene).
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Awaitable: wait a number of seconds of game time.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Awaitable: wait until the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

} // namespace ledge
