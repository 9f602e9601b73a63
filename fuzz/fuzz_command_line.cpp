// Any words may reach the game's command line (a hand-edited launcher, a typo, a script): reading
// them must run, print and end, or refuse with a message, never crash; what it lets run is within
// every flag's range.
#include "App.h"
#include "CommandLine.h"
#include "EngineComponents.h"
#include "Platform.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Words are separated by NUL bytes, as the system hands them over; the first is the program.
    std::vector<std::string> words(1, "zombie-shooter");
    std::string word;
    for (size_t i = 0; i < size && words.size() < 256; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    eng::RegisterEngineComponents(); // --list-components has something to list
    eng::AppDescription app;
    app.title = "Zombie Shooter";
    app.version = "1.0";
    app.application = "zombie-shooter";
    eng::AppOptions options;
    std::ostringstream out, err;
    const eng::CommandLineAction action =
        eng::ParseCommandLine(static_cast<int>(words.size()), argv.data(), app, options, out, err);
    switch (action) {
    case eng::CommandLineAction::Done:
        if (out.str().empty()) std::abort();
        break;
    case eng::CommandLineAction::Refused:
        if (err.str().empty()) std::abort();
        break;
    case eng::CommandLineAction::Run:
        if (options.fps < 1 || options.fps > 1000 || options.firstScene < 0 || options.firstScene > 99)
            std::abort();
        if (options.windowWidth < 320 || options.windowHeight < 240 ||
            options.windowWidth > eng::kMaxWindowSide || options.windowHeight > eng::kMaxWindowSide ||
            int64_t(options.windowWidth) * options.windowHeight > eng::kMaxWindowPixels)
            std::abort();
        if (!(options.seconds >= 0)) std::abort();
        break;
    }
    return 0;
}
