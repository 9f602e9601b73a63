#include "Scheduler.h"

#include "Component.h"

#include <algorithm>

namespace eng {

// Clock comparisons tolerate the rounding of summed frame times, so that a
// 1 s wait at 120 frames per second ends on frame 120 and not on frame 121.
constexpr double kClockSlack = 1e-6;

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.due = p.scheduler->Clock() + seconds;
    p.waitFrame = p.scheduler->Frame();
}

void NextFrame::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.due = p.scheduler->Clock();
    p.waitFrame = p.scheduler->Frame();
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

SequenceId Scheduler::Start(Component* owner, const char* name, Sequence sequence) {
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->alive = owner->weak_from_this();
    entry->name = name;
    entry->id = nextId_++;
    entry->handle = sequence.Release();
    if (!entry->handle) return 0;
    entry->handle.promise().scheduler = this;
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    entriesOf_[owner].push_back(raw);
    Resume(*raw); // the first step runs at once
    return raw->id;
}

void Scheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done() || entry.stopped) {
        entry.handle.destroy();
        entry.handle = {};
        entry.stopped = true;
    }
}

static void MarkStopped(auto& entry) {
    if (entry.stopped) return;
    entry.stopped = true;
    // A sequence cannot be torn down from inside itself; Resume does it when it returns.
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void Scheduler::Stop(Component* owner, SequenceId id) {
    if (auto it = entriesOf_.find(owner); it != entriesOf_.end())
        for (Entry* e : it->second)
            if (e->id == id) MarkStopped(*e);
}

void Scheduler::StopNamed(Component* owner, const std::string& name) {
    if (auto it = entriesOf_.find(owner); it != entriesOf_.end())
        for (Entry* e : it->second)
            if (e->name == name) MarkStopped(*e);
}

void Scheduler::StopAll(Component* owner) {
    if (auto it = entriesOf_.find(owner); it != entriesOf_.end())
        for (Entry* e : it->second) MarkStopped(*e);
}

void Scheduler::Invoke(Component* owner, const char* name, std::function<void()> call, float delay) {
    calls_.push_back(
        {owner, owner->weak_from_this(), name, std::move(call), Clock() + delay, nextCallOrder_++});
}

void Scheduler::Forget(Component* owner) {
    owner->unscheduled_ = true;
    sweepDue_ = true;
}

bool Scheduler::Gone(const std::weak_ptr<Component>& alive) {
    auto owner = alive.lock();
    return !owner || owner->Removed() || owner->unscheduled_;
}

void Scheduler::Sweep() {
    if (!sweepDue_) return;
    sweepDue_ = false;
    for (auto& e : entries_)
        if (!e->stopped && Gone(e->alive)) MarkStopped(*e);
    std::erase_if(calls_, [](const Call& c) { return Gone(c.alive); });
    Collect();
}

void Scheduler::RunDue() {
    const double now = Clock() + kClockSlack;
    // Delayed calls first, earliest first; calls scheduled while these run wait for a later frame.
    std::vector<Call> due;
    size_t kept = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].due <= now)
            due.push_back(std::move(calls_[i]));
        else if (kept++ != i)
            calls_[kept - 1] = std::move(calls_[i]);
    }
    calls_.resize(kept);
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& call : due)
        if (!Gone(call.alive)) call.fn();

    // Then the sequences whose wait is over. Sequences started from here ran
    // their first step already and wait for a later frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->stopped || !e->handle || e->running) continue;
        auto& p = e->handle.promise();
        if (p.waitFrame >= Frame() || p.due > now) continue;
        if (Gone(e->alive)) {
            MarkStopped(*e);
            continue;
        }
        Resume(*e);
    }
    Collect();
}

void Scheduler::Collect() {
    std::erase_if(entries_, [this](const std::unique_ptr<Entry>& e) {
        if (!e->stopped || e->running) return false;
        auto it = entriesOf_.find(e->owner);
        if (it != entriesOf_.end()) {
            std::erase(it->second, e.get());
            if (it->second.empty()) entriesOf_.erase(it);
        }
        return true;
    });
}

size_t Scheduler::RunningSequences() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; });
}

std::vector<std::string> Scheduler::PendingCallNames(const Component* owner) const {
    std::vector<std::string> names;
    for (const auto& c : calls_)
        if (c.owner == owner) names.push_back(c.name);
    return names;
}

} // namespace eng
