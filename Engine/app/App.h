#pragma once
#include "Input.h"

#include <string>
#include <vector>

namespace eng {

// What the game tells the engine about itself.
struct AppDescription {
    std::string title;        // the window title
    std::string organisation; // the per-user data folder is <organisation>/<application>
    std::string application;
    // Keys and pad buttons that press named buttons of the open scene.
    std::vector<ButtonBinding> bindings;
};

// Parses the command line, opens the window (or runs headless), loads the
// first scene and runs the frame loop until the player or a script quits.
int RunApp(const AppDescription& app, int argc, char** argv);

} // namespace eng
