// Any bytes may be handed to --replay: reading must never crash or run away, and whatever it
// accepts must write out and read back as the same match.
#include "Replay.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::Replay first;
    std::string error;
    if (!eng::Replay::Parse(text, first, error)) {
        if (error.empty() || !first.frames.empty()) std::abort(); // refused, with a reason, nothing kept
        return 0;
    }
    const std::string written = first.Serialize();
    eng::Replay second;
    if (!eng::Replay::Parse(written, second, error)) std::abort();
    if (second.version != first.version || second.scene != first.scene || second.prefs != first.prefs ||
        second.frames != first.frames || second.checks != first.checks || second.end != first.end ||
        second.random[0] != first.random[0] || second.random[1] != first.random[1])
        std::abort();
    if (second.Serialize() != written) std::abort();
    return 0;
}
