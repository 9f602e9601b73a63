/*
 * Keeps callbacks in queueing order and runs the due ones from a separate list, so a callback can
 * add to or clear the queue without disturbing the loop that calls it.
 */
#include "AdQueue.h"

#include <algorithm>

namespace eng {

void AdQueue::Add(double due, const void* owner, std::function<void()> deliver) {
    pending_.push_back({due, nextSeq_++, owner, std::move(deliver)});
}

void AdQueue::Drop(const void* owner) {
    std::erase_if(pending_, [owner](const Pending& p) { return p.owner == owner; });
}

void AdQueue::Deliver(double now) {
    const uint64_t limit = nextSeq_;
    auto isDue = [&](const Pending& p) { return p.seq < limit && p.due <= now + 1e-9; };
    if (std::none_of(pending_.begin(), pending_.end(), isDue)) return; // most frames: nothing to deliver
    std::vector<Pending> due;
    size_t kept = 0;
    // Closes the gaps in place, keeping order: if only entry 0 is due, 1 moves to slot 0 and 2 to
    // slot 1. The kept++ != i test avoids moving an entry onto itself.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (isDue(pending_[i]))
            due.push_back(std::move(pending_[i]));
        else if (kept++ != i)
            pending_[kept - 1] = std::move(pending_[i]);
    }
    pending_.resize(kept);
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& p : due) p.deliver();
}

} // namespace eng
