#pragma once
#include "Sequence.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Component;

// Runs the scene's timed sequences and delayed calls in frame phase 4:
// first the delayed calls that are due, then the sequences whose wait is over.
class Scheduler {
  public:
    explicit Scheduler(const double* clock, const uint64_t* frame) : clock_(clock), frame_(frame) {}
    ~Scheduler();

    SequenceId Start(Component* owner, const char* name, Sequence sequence);
    void Stop(Component* owner, SequenceId id);
    void StopNamed(Component* owner, const std::string& name);
    void StopAll(Component* owner);
    void Invoke(Component* owner, const char* name, std::function<void()> call, float delay);
    // Everything owned by a component that is going away: it never runs again,
    // and Sweep drops it. Constant time, so destroying a crowd stays linear.
    void Forget(Component* owner);
    // Drops what forgotten components owned, in one pass; call while they are still alive.
    void Sweep();

    void RunDue();
    void Collect(); // drops finished sequences; never while one runs
    double Clock() const { return *clock_; }
    uint64_t Frame() const { return *frame_; }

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
        double due;
        uint64_t order;
    };
    void Resume(Entry& entry);

    static bool Gone(const std::weak_ptr<Component>& alive);

    const double* clock_;
    const uint64_t* frame_;
    bool sweepDue_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Call> calls_;
    // The sequences of each owner, so that stopping one owner's never walks everybody's.
    std::unordered_map<const Component*, std::vector<Entry*>> entriesOf_;
    SequenceId nextId_ = 1;
    uint64_t nextCallOrder_ = 0;
};

} // namespace eng
