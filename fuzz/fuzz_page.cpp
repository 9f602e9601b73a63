// Any bytes may sit where an atlas page's fast copy should be (a damaged install, a disk error):
// unpacking must refuse or hand over whole bands, never read or write outside its buffers, and
// only a copy that holds every row of the page, with its check, counts as read.
#include "PagePixels.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

uint32_t LittleEndian32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The page's size as its atlas description gives it: mostly the one in the copy's header, so that
// the bands themselves are reached, kept to the sizes a description may give.
void PageSize(const uint8_t* data, size_t size, int& w, int& h) {
    w = 64, h = 64;
    if (size < 12) return;
    const uint32_t headerW = LittleEndian32(data + 4), headerH = LittleEndian32(data + 8);
    w = headerW >= 1 && headerW <= 8192 ? int(headerW) : int(1 + headerW % 97);
    h = headerH >= 1 && headerH <= 8192 ? int(headerH) : int(1 + headerH % 89);
    if (int64_t(w) * h > int64_t(4096) * 4096) h = 4096 * 4096 / w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int w = 0, h = 0;
    PageSize(data, size, w, h);
    int next = 0;
    const bool whole = eng::UnpackFastPage(bytes, w, h, [&](const void* pixels, int firstRow, int rows) {
        if (firstRow != next || rows < 1 || firstRow + rows > h) std::abort();
        // The band's bytes are readable to its end (the sanitiser checks the reads, which stay).
        const auto* p = static_cast<const volatile uint8_t*>(pixels);
        const size_t length = size_t(w) * 4 * size_t(rows);
        for (size_t i = 0; i < length; i += 61) (void)p[i];
        (void)p[length - 1];
        next = firstRow + rows;
        return true;
    });
    if (whole && next != h) std::abort();
    if (int64_t(w) * h <= 1 << 20) {
        SDL_Surface* surface = eng::DecodeFastPage(bytes, w, h);
        if ((surface != nullptr) != whole) std::abort();
        if (surface && (surface->w != w || surface->h != h)) std::abort();
        SDL_FreeSurface(surface);
    }
    return 0;
}
