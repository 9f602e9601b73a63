#pragma once
// The picture a window shows in its title bar, task bar and window switcher: a PNG of the game's data
// folder, which the game names (AppDescription::windowIcon).
#include <memory>
#include <string>

struct SDL_Surface;

namespace eng {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Reads the icon at `relativePath` inside `dataDir` (a regular file inside the folder, links followed,
// of a sensible size); null with `error` saying why when it cannot be had.
SurfacePtr LoadWindowIcon(const std::string& dataDir, const std::string& relativePath, std::string& error);

} // namespace eng
