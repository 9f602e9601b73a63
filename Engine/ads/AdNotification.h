#pragma once
// One notification of the advert service: the handlers registered for it, called in
// registration order when the service delivers it on the main loop.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

using AdToken = uint64_t;
AdToken NextAdToken();

template <class... Args> class AdNotification {
  public:
    using Handler = std::function<void(Args...)>;

    AdToken Add(Handler handler) {
        AdToken token = NextAdToken();
        handlers_.emplace_back(token, std::move(handler));
        return token;
    }
    bool Remove(AdToken token) {
        return std::erase_if(handlers_, [token](const auto& h) { return h.first == token; }) > 0;
    }
    void Clear() { handlers_.clear(); }
    size_t Count() const { return handlers_.size(); }

    // Internal: the service delivers through this from its Update.
    void Emit(Args... args) const {
        const auto handlers = handlers_; // a handler may add or remove handlers
        for (const auto& h : handlers) h.second(args...);
    }

  private:
    std::vector<std::pair<AdToken, Handler>> handlers_;
};

} // namespace eng
