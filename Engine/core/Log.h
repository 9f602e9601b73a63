#pragma once
#include <string_view>

namespace eng {

// Developer log: one line per call, to standard error (the automation
// interface keeps standard output for its JSON lines).
void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

} // namespace eng
