#pragma once
#include "Sequence.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Component;

// Where a clock stands in the frame being run: its time at the frame's start,
// the frames it has run so far (this one included) and whether it runs in this one.
struct ClockReading {
    double time = 0;
    uint64_t frames = 0;
    bool runs = true;
};

// Runs the scene's timed sequences and delayed calls in frame phase 4:
// first the delayed calls that are due, then the sequences whose wait is over.
// Each runs on the clock it was started on; nothing on a clock that does not
// run in a frame comes due in it.
class Scheduler {
  public:
    Scheduler(const ClockReading* play, const ClockReading* interface) : play_(play), interface_(interface) {}
    ~Scheduler();

    SequenceId Start(Component* owner, const char* name, Sequence sequence, Clock clock = Clock::Play);
    void Stop(Component* owner, SequenceId id);
    void StopNamed(Component* owner, const std::string& name);
    void StopAll(Component* owner);
    void Invoke(Component* owner, const char* name, std::function<void()> call, float delay,
                Clock clock = Clock::Play);
    // Everything owned by a component that is going away: it never runs again,
    // and Sweep drops it. Constant time, so destroying a crowd stays linear.
    void Forget(Component* owner);
    // Drops what forgotten components owned, in one pass; call while they are still alive.
    void Sweep();

    void RunDue();
    void Collect(); // drops finished sequences; never while one runs
    const ClockReading& Reading(Clock clock) const { return clock == Clock::Play ? *play_ : *interface_; }

    size_t RunningSequences() const;
    size_t PendingCalls() const { return calls_.size(); }
    // Names of pending delayed calls of an owner, for traces and tests.
    std::vector<std::string> PendingCallNames(const Component* owner) const;

  private:
    struct Entry {
        Component* owner;
        std::weak_ptr<Component> alive;
        std::string name;
        SequenceId id;
        Sequence::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    struct Call {
        Component* owner;
        std::weak_ptr<Component> alive;
        std::string name;
        std::function<void()> fn;
        Clock clock;
        double due;
        uint64_t order;
    };
    void Resume(Entry& entry);

    static bool Gone(const std::weak_ptr<Component>& alive);

    bool Due(const Call& call) const;

    const ClockReading* play_;
    const ClockReading* interface_;
    bool sweepDue_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Call> calls_;
    // The sequences of each owner, so that stopping one owner's never walks everybody's.
    std::unordered_map<const Component*, std::vector<Entry*>> entriesOf_;
    SequenceId nextId_ = 1;
    uint64_t nextCallOrder_ = 0;
};

} // namespace eng
