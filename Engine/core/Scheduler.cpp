/*
 * Steps coroutines and delayed calls against two clocks. An await writes a due time and the
 * clock's frame count into the coroutine's promise, and RunDue compares both with the clock's
 * current reading before it resumes the handle. Stopping marks an entry and destroys its
 * coroutine, while the entry itself stays listed until Collect erases it, so loops over the lists
 * are not disturbed. Forget only sets flags, so Sweep has to follow while the owners are still
 * alive.
 */
#include "Scheduler.h"

#include "Component.h"

#include <algorithm>

namespace eng {

// Clock comparisons tolerate the rounding of summed frame times, so that a
// 1 s wait at 120 frames per second ends on frame 120 and not on frame 121.
constexpr double kClockSlack = 1e-6;

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    const ClockReading& now = p.scheduler->Reading(p.clock);
    p.due = now.time + seconds;
    // Keeps even a wait of zero seconds from ending in the same frame: begun at count 5, it is
    // passed over by RunDue until the count reaches 6.
    p.waitFrame = now.frames;
}

void NextFrame::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    const ClockReading& now = p.scheduler->Reading(p.clock);
    p.due = now.time;
    p.waitFrame = now.frames;
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

SequenceId Scheduler::Start(Component* owner, const char* name, Sequence sequence, Clock clock) {
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->alive = owner->weak_from_this();
    entry->name = name;
    entry->id = nextId_++;
    entry->handle = sequence.Release();
    // Ids count from 1, so 0 can stand for a sequence that was empty.
    if (!entry->handle) return 0;
    entry->handle.promise().scheduler = this;
    entry->handle.promise().clock = clock;
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    // Listed before the first step runs, so that this step can already stop its own sequence by
    // name. The raw pointer survives growth of entries_, because each Entry has its own heap
    // allocation.
    entriesOf_[owner].push_back(raw);
    Resume(*raw); // the first step runs at once
    return raw->id;
}

void Scheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    // A step that stopped its own sequence only left the mark, so the coroutine is destroyed here,
    // once it is suspended again.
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

void Scheduler::Invoke(Component* owner, const char* name, std::function<void()> call, float delay,
                       Clock clock) {
    calls_.push_back({owner, owner->weak_from_this(), name, std::move(call), clock,
                      Reading(clock).time + delay, nextCallOrder_++});
}

bool Scheduler::Due(const Call& call) const {
    const ClockReading& now = Reading(call.clock);
    return now.runs && call.due <= now.time + kClockSlack;
}

void Scheduler::Forget(Component* owner) {
    // Gone reads this flag, so the owner's work is dead from here on, even before Sweep erases it.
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
    // Delayed calls first, earliest first; calls scheduled while these run wait for a later frame.
    std::vector<Call> due;
    size_t kept = 0;
    // Compacts calls_ in place and in order. With A, B, C and only B due, A stays, B moves to due,
    // C moves from 2 to 1, and the list shrinks to 2.
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (Due(calls_[i]))
            due.push_back(std::move(calls_[i]));
        else if (kept++ != i)
            calls_[kept - 1] = std::move(calls_[i]);
    }
    calls_.resize(kept);
    // Earliest first: on two clocks, the one that came due longer ago.
    auto ago = [this](const Call& c) { return Reading(c.clock).time - c.due; };
    std::stable_sort(due.begin(), due.end(), [&ago](const Call& a, const Call& b) {
        // At play time 10 a call due at 9.5 is 0.5 s late, at interface time 30 one due at 29.75
        // is 0.25 s late, so the play call goes first. Equal lateness falls back to the order of
        // the Invoke calls.
        const double agoA = ago(a), agoB = ago(b);
        return agoA != agoB ? agoA > agoB : a.order < b.order;
    });
    // Checked again before each call, because an earlier one may have removed or forgotten this
    // owner.
    for (auto& call : due)
        if (!Gone(call.alive)) call.fn();

    // Then the sequences whose wait is over. Sequences started from here ran
    // their first step already and wait for a later frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->stopped || !e->handle || e->running) continue;
        auto& p = e->handle.promise();
        const ClockReading& now = Reading(p.clock);
        if (!now.runs || p.waitFrame >= now.frames || p.due > now.time + kClockSlack) continue;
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
            // Unlinked from the owner's list before the entry is freed, or Stop would follow a
            // dangling pointer.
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
