#pragma once
// An atlas page's pixels from the LZ4 copy that the art pipeline writes beside
// each PNG page: several times faster to unpack than the PNG is to decode,
// and unpacked a band of rows at a time, so that a page goes to the driver
// without a whole decoded copy of it in between.
#include <SDL.h>
#include <functional>
#include <string>

namespace eng {

// Rows of a page, top-down, four bytes a pixel (RGBA) without gaps:
// `rows` rows from `firstRow` on. False stops the unpacking.
using PageBand = std::function<bool(const void* pixels, int firstRow, int rows)>;

// Hands the copy's pixels to `band`, band after band, from a buffer of a
// band's size; false when the bytes are not such a copy of a w x h page, are
// damaged (possibly found only after earlier bands were handed over), or
// `band` stopped (or the build reads no LZ4).
bool UnpackFastPage(const std::string& bytes, int w, int h, const PageBand& band);

// The copy's bytes as a w x h RGBA surface; null when UnpackFastPage fails.
SDL_Surface* DecodeFastPage(const std::string& bytes, int w, int h);

} // namespace eng
