#include "Log.h"

#include <cstdio>

namespace eng {

static void Write(const char* level, std::string_view message) {
    std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(message.size()), message.data());
}

void LogInfo(std::string_view message) {
    Write("info", message);
}
void LogWarning(std::string_view message) {
    Write("warn", message);
}
void LogError(std::string_view message) {
    Write("error", message);
}

} // namespace eng
