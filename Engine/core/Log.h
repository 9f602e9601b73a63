#pragma once
#include <functional>
#include <string_view>

namespace eng {

// Developer log: one line per call, to standard error (the automation
// interface keeps standard output for its JSON lines) unless a sink is installed.
void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

enum class LogLevel { Info, Warning, Error };
// "info", "warn", "error": how a line of that level is marked on standard error.
std::string_view LogLevelName(LogLevel level);

// Receives every log line instead of standard error (a test reads what was said this way). Lines
// reach it one at a time, from whichever thread said them; it must not log itself.
using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs `sink` (an empty one restores standard error) and returns the one it replaces.
LogSink SetLogSink(LogSink sink);

} // namespace eng
