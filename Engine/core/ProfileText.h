#pragma once
// The profile's text form: a header line, then one entry a line ("int Coins 37",
// "float Music 0.5", keys with spaces or control bytes escaped), then an end line with the
// entry count and a checksum, so that a file cut short or edited out of shape is told apart.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

using ProfileValue = std::variant<int32_t, float>;
using ProfileEntries = std::map<std::string, ProfileValue, std::less<>>;

inline constexpr size_t kMaxProfileKeyBytes = 256;
// Why a key cannot be stored, or nullptr when it can.
const char* ProfileKeyProblem(std::string_view key);

// What a text holds. Never throws; `damaged` tells whether anything was skipped or the text
// does not end as ProfileTextOf ends it.
struct ProfileParse {
    ProfileEntries entries;
    bool damaged = false;
    std::string problem;                 // first problem found, for the log line
    std::vector<std::string> duplicates; // keys given more than once (the last one counts)
};
ProfileParse ParseProfileText(std::string_view text);
// Entries that cannot be stored (a key ProfileKeyProblem refuses, a float that is not finite)
// are left out, so the text always reads back clean.
std::string ProfileTextOf(const ProfileEntries& entries);

} // namespace eng
