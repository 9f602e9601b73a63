#include "WindowIcon.h"

#include "DataFile.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {
// A window icon is at most a few hundred pixels square: this leaves room and refuses a stray huge file.
constexpr size_t kMaxIconBytes = 1u << 20;
} // namespace

void SurfaceFree::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

SurfacePtr LoadWindowIcon(const std::string& dataDir, const std::string& relativePath, std::string& error) {
    const std::string path = dataDir + "/" + relativePath;
    const DataFileRead read = ReadDataFile(path, kMaxIconBytes, dataDir);
    if (!read.ok) {
        error = path + ": " + (read.missing ? "cannot be read (no such file)" : read.why);
        return nullptr;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(read.text.data(), static_cast<int>(read.text.size()));
    SurfacePtr icon(bytes ? IMG_LoadTyped_RW(bytes, 1, "PNG") : nullptr);
    if (!icon) error = path + ": is not a PNG picture (" + IMG_GetError() + ")";
    return icon;
}

} // namespace eng
