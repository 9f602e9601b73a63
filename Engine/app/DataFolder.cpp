#include "DataFolder.h"

#include <SDL.h>
#include <filesystem>

namespace eng {

// A build keeps the data folder beside the binary; an installed copy keeps it where the
// filesystem layout puts shared data: <prefix>/bin/<name> reads <prefix>/share/<name>.
std::string DefaultDataDir(const char* argv0) {
    char* base = SDL_GetBasePath();
    const std::string baseDir = base ? base : "";
    SDL_free(base);
    const std::string beside = baseDir + "data";
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec) || baseDir.empty() || !argv0) return beside;
    const std::string installed = baseDir + "../share/" + std::filesystem::path(argv0).filename().string();
    if (!std::filesystem::is_directory(installed, ec)) return beside;
    const std::filesystem::path tidy = std::filesystem::weakly_canonical(installed, ec);
    return ec ? installed : tidy.string();
}

std::string DefaultProfilePath(const AppDescription& app) {
    char* pref = SDL_GetPrefPath(app.organisation.c_str(), app.application.c_str());
    std::string path = pref ? std::string(pref) + "profile.txt" : "profile.txt";
    SDL_free(pref);
    return path;
}

} // namespace eng
