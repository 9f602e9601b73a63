#pragma once
// Where the game finds its data and keeps the player's profile when the command line does not
// say (--data, --profile).
#include "App.h"

#include <string>

namespace eng {

// The data folder beside the binary of a build, or the shared-data folder of an installed copy.
std::string DefaultDataDir(const char* argv0);
// profile.txt in the per-user data folder that the platform gives the game.
std::string DefaultProfilePath(const AppDescription& app);

} // namespace eng
