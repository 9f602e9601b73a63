#include "PagePixels.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(ZS_HAVE_LZ4)
#include <lz4.h>
#endif

namespace eng {

namespace {

#if defined(ZS_HAVE_LZ4)
// What the art pipeline stores to catch a damaged copy (LZ4 itself has no
// check): a hash of the pixels as 8-byte words, fed band by band. Every band
// but the last is a whole number of words (an even number of rows of four
// bytes a pixel), so the words are those of the whole page.
class PixelCheck {
  public:
    void Add(const char* pixels, size_t bytes) {
        for (size_t i = 0; i + 8 <= bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, pixels + i, 8);
            h_ = (h_ ^ word) * 0x100000001b3u;
        }
    }
    uint32_t Value() const { return uint32_t(h_ ^ (h_ >> 32)); }

  private:
    uint64_t h_ = 0x9e3779b97f4a7c15u;
};
#endif

} // namespace

// "ZSPB", width, height, rows a band and the pixels' check (32-bit
// little-endian), then band after band, top-down: its packed size (32-bit
// little-endian) and one LZ4 block of its rows of RGBA pixels.
bool UnpackFastPage(const std::string& bytes, int w, int h, const PageBand& band) {
#if defined(ZS_HAVE_LZ4)
    if (bytes.size() < 20 || bytes.compare(0, 4, "ZSPB") != 0 || w <= 0 || h <= 0) return false;
    auto u32 = [&bytes](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    const uint32_t bandRows = u32(12), check = u32(16);
    if (u32(4) != uint32_t(w) || u32(8) != uint32_t(h) || bandRows == 0 || bandRows % 2 != 0 ||
        size_t(w) * 4 * bandRows > size_t(INT32_MAX))
        return false;
    const size_t rowBytes = size_t(w) * 4;
    std::vector<char> pixels(rowBytes * std::min<size_t>(bandRows, size_t(h)));
    PixelCheck sum;
    size_t at = 20;
    for (int y = 0; y < h; y += int(bandRows)) {
        const int rows = std::min(int(bandRows), h - y);
        const int want = int(rowBytes * size_t(rows));
        if (bytes.size() - at < 4) return false;
        const uint32_t packed = u32(at);
        at += 4;
        if (packed > bytes.size() - at ||
            LZ4_decompress_safe(bytes.data() + at, pixels.data(), int(packed), want) != want)
            return false;
        at += packed;
        sum.Add(pixels.data(), size_t(want));
        if (!band(pixels.data(), y, rows)) return false;
    }
    return at == bytes.size() && sum.Value() == check;
#else
    (void)bytes, (void)w, (void)h, (void)band;
    return false;
#endif
}

SDL_Surface* DecodeFastPage(const std::string& bytes, int w, int h) {
    if (w <= 0 || h <= 0 || size_t(w) * size_t(h) * 4 > size_t(INT32_MAX)) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const bool ok = UnpackFastPage(bytes, w, h, [s, w](const void* pixels, int y, int rows) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(static_cast<char*>(s->pixels) + ptrdiff_t(y + r) * s->pitch,
                        static_cast<const char*>(pixels) + ptrdiff_t(r) * w * 4, size_t(w) * 4);
        return true;
    });
    if (!ok) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

} // namespace eng
