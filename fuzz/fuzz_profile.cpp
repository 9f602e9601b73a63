// Any bytes may be on the phone's disk where the profile should be: parsing must
// never crash, and whatever it keeps must save and load back unchanged.
#include "Profile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool SameBits(const eng::Profile::Value& a, const eng::Profile::Value& b) {
    if (a.index() != b.index()) return false;
    if (const int32_t* integer = std::get_if<int32_t>(&a)) return *integer == std::get<int32_t>(b);
    const float x = std::get<float>(a);
    const float y = std::get<float>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const eng::Profile::ParseResult first = eng::Profile::Parse(text);
    if (first.damaged && first.problem.empty()) std::abort();

    const std::string saved = eng::Profile::Serialize(first.entries);
    const eng::Profile::ParseResult second = eng::Profile::Parse(saved);
    if (second.damaged) std::abort();
    if (second.entries.size() != first.entries.size()) std::abort();
    auto it = second.entries.begin();
    for (const auto& [key, value] : first.entries) {
        if (it->first != key || !SameBits(it->second, value)) std::abort();
        ++it;
    }
    // Saving what was loaded is stable: a second save writes the same bytes.
    if (eng::Profile::Serialize(second.entries) != saved) std::abort();
    return 0;
}
