#include "Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {

namespace {

// Lines can come from the sound thread as well as the main loop; one at a time keeps them whole.
// Both live to the very end, so that a line said while statics are torn down is still written.
std::mutex& SinkLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

LogSink& Sink() {
    static LogSink* sink = new LogSink();
    return *sink;
}

void Write(LogLevel level, std::string_view message) {
    std::lock_guard<std::mutex> hold(SinkLock());
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    const std::string_view name = LogLevelName(level);
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
}

} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warn";
    case LogLevel::Error:
        return "error";
    }
    return "error";
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> hold(SinkLock());
    return std::exchange(Sink(), std::move(sink));
}

void LogInfo(std::string_view message) {
    Write(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

} // namespace eng
