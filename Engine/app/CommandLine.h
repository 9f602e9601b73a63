#pragma once
// The game's command line: every flag, its range, and what --help, --version and --list-components print.
#include "Platform.h"

#include <ostream>
#include <string>

namespace eng {

struct AppDescription;

// The process's exit statuses; a run stopped by SIGINT or SIGTERM exits with 128 + the signal's number.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,       // the game cannot run, or failed while running
    kExitUsage = 2,        // the command line, the script or a file they name is unusable
    kExitScriptFailed = 3, // a script command failed while the game ran
    kExitReplayParted = 4, // a replay played differently from its recording
    kExitSignalBase = 128,
};

// The largest window or headless surface: 8K on its longer side. A screenshot holds two copies of it.
constexpr int kMaxWindowSide = 8192;
constexpr long long kMaxWindowPixels = 7680LL * 4320;

enum class CommandLineAction {
    Run,     // options are filled in
    Done,    // help, the version or the components were printed: exit with kExitOk
    Refused, // the message went to `err`: exit with kExitUsage
};

// Reads argv into `options`; nothing else of the process changes.
CommandLineAction ParseCommandLine(int argc, const char* const* argv, const AppDescription& app,
                                   AppOptions& options, std::ostream& out, std::ostream& err);

} // namespace eng
