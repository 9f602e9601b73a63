#pragma once
// The advert service's notifications waiting for their time: each is delivered on the main
// loop, in the order of its due time and then of its queueing, never from inside the
// operation that queued it.
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class AdQueue {
  public:
    // `owner` is the ad object the notification belongs to, null for the service's own.
    void Add(double due, const void* owner, std::function<void()> deliver);
    // Drops what an ad object still had coming (it was destroyed).
    void Drop(const void* owner);
    // Delivers what is due at `now`. What a delivery queues waits for the next call.
    void Deliver(double now);
    void Clear() { pending_.clear(); }
    size_t Size() const { return pending_.size(); }

  private:
    struct Pending {
        double due = 0;
        uint64_t seq = 0;
        const void* owner = nullptr;
        std::function<void()> deliver;
    };
    uint64_t nextSeq_ = 1;
    std::vector<Pending> pending_;
};

} // namespace eng
