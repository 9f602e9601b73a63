#include "PagePixels.h"

#include <climits>
#include <cstdint>
#include <cstring>

#if defined(ZS_HAVE_LZ4)
#include <lz4.h>
#endif

namespace eng {

namespace {

#if defined(ZS_HAVE_LZ4)
// What the art pipeline stores to catch a damaged copy (LZ4 itself has no check).
uint32_t PixelCheck(const char* pixels, size_t bytes) {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        h = (h ^ word) * 0x100000001b3u;
    }
    return uint32_t(h ^ (h >> 32));
}

#endif

} // namespace

// "ZSPX", width, height, the compressed size and the pixels' check (32-bit
// little-endian), then one LZ4 block of width x height RGBA pixels, rows top-down.
SDL_Surface* DecodeFastPage(const std::string& bytes, int w, int h) {
#if defined(ZS_HAVE_LZ4)
    if (bytes.size() < 20 || bytes.compare(0, 4, "ZSPX") != 0 || w <= 0 || h <= 0) return nullptr;
    auto u32 = [&bytes](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    const uint32_t size = u32(12), check = u32(16);
    const size_t pixels = size_t(w) * size_t(h) * 4;
    if (u32(4) != uint32_t(w) || u32(8) != uint32_t(h) || pixels > size_t(INT32_MAX) ||
        size != bytes.size() - 20)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // The pixels land in the surface itself; its rows are exactly four bytes a pixel wide.
    char* out = static_cast<char*>(s->pixels);
    if (s->pitch != w * 4 ||
        LZ4_decompress_safe(bytes.data() + 20, out, int(size), int(pixels)) != int(pixels) ||
        PixelCheck(out, pixels) != check) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
#else
    (void)bytes, (void)w, (void)h;
    return nullptr;
#endif
}

} // namespace eng
