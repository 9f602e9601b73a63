#pragma once
// What a start makes of the files at the profile's path: the file itself when it reads
// cleanly; otherwise the damaged file goes aside and the newest copy that still holds the
// player's data is loaded (its last good copy, or a copy set aside before).
#include "ProfileText.h"

#include <string>

namespace eng {

class ProfileFiles;

struct ProfileLoad {
    ProfileEntries entries;
    bool inMemoryOnly = false; // a file is there that must not be replaced
    bool rewrite = false;      // the next save should write a clean file
    std::string refusal;       // the path turned out to hold what is not a file
    std::string warning;       // empty when the file loaded cleanly
};
ProfileLoad LoadProfile(ProfileFiles& files);

} // namespace eng
