#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence is
// started with Component::StartSequence, runs its first step at once and then
// `co_await`s waits of t seconds or of one frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class Scheduler;
using SequenceId = uint64_t;

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        double due = 0;         // clock at which the wait is over
        uint64_t waitFrame = 0; // frame in which the wait began
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// `co_await WaitForSeconds(t)`: resumes in the first later frame whose clock
// has reached the start of the wait plus t.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// `co_await NextFrame{}`: resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

} // namespace eng
