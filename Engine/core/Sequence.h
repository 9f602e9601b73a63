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

// The clock a timer, a sequence or an animation runs on. The play clock is the
// scene's time less the frames in which the scene's components held it (the
// action stands still: a paused match, an advert over it); the interface clock
// is the scene's own and runs in every frame, so that panels and buttons stay
// alive over a held scene. Neither runs while the application is away.
enum class Clock { Play, Interface };

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        Clock clock = Clock::Play;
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
// (the sequence's own: play or interface) has reached the start of the wait plus t.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// `co_await NextFrame{}`: resumes in the next frame in which the sequence's clock runs.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

} // namespace eng
