#pragma once

namespace eng {

// Parses the command line, opens the window (or runs headless), loads the
// first scene and runs the frame loop until the player or a script quits.
int RunApp(int argc, char** argv);

} // namespace eng
