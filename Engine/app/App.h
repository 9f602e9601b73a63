#pragma once
#include "Autopilot.h"
#include "Input.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Profile;

// What the game tells the engine about itself.
struct AppDescription {
    std::string title;        // the window title
    std::string version;      // --version prints it; a text label shows it where it says {version}
    std::string organisation; // the per-user data folder is <organisation>/<application>
    std::string application;
    // The window's icon: a PNG in the game's data folder, by its path there ("" for none).
    std::string windowIcon;
    // Keys and pad buttons that press named buttons of the open scene.
    std::vector<ButtonBinding> bindings;
    // Makes the game's pilot, if it has one: it plays with --bot, and in a
    // window it may take over an idle game.
    AutopilotFactory autopilot;
    // Runs once the player's profile is open, before the first scene loads, with the device's
    // locale (see DeviceLocale.h): where the game settles what a first run starts with.
    std::function<void(Profile&, const std::string& deviceLocale)> profileOpened;
    // The scene a replay records from its load to its end (the match); -1: none.
    int replayScene = -1;
    // Profile keys that change only how a match reads, never what happens in it (the language):
    // a replay the player watches shows them as the player has them now, and a script may set
    // them for a --replay run.
    std::vector<std::string> lookOnlyPrefs;
    // The text tables the game's words come from, read from the data folder's Text/<name>.json
    // before the first scene loads. A missing or damaged table is refused with a log line; its
    // texts then show in another language (the game chooses which) or as their names.
    std::vector<std::string> textTables;
};

// Parses the command line, opens the window (or runs headless), loads the
// first scene and runs the frame loop until the player or a script quits.
int RunApp(const AppDescription& app, int argc, char** argv);

} // namespace eng
