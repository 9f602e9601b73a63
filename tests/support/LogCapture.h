#pragma once
// Collects what the engine logs while it lives, each line as standard error would show it
// ("[warn] ...\n"), and gives the log back to whatever held it before.
#include "Log.h"

#include <mutex>
#include <string>
#include <utility>

namespace test {

class LogCapture {
  public:
    LogCapture() {
        previous_ = eng::SetLogSink([this](eng::LogLevel level, std::string_view message) {
            std::lock_guard<std::mutex> hold(lock_);
            text_ += "[";
            text_ += eng::LogLevelName(level);
            text_ += "] ";
            text_ += message;
            text_ += "\n";
        });
    }
    ~LogCapture() { eng::SetLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was said since the capture began or was last taken.
    std::string Take() {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(text_, {});
    }
    // Forgets what was said so far.
    void Clear() { Take(); }

  private:
    std::mutex lock_;
    std::string text_;
    eng::LogSink previous_;
};

} // namespace test
