#pragma once
// An atlas page's pixels from the LZ4 copy that the art pipeline writes beside
// each PNG page: several times faster to unpack than the PNG is to decode.
#include <SDL.h>
#include <string>

namespace eng {

// The copy's bytes as a w x h RGBA surface; null when they are not such a
// copy of a page of that size or are damaged (or the build reads no LZ4).
SDL_Surface* DecodeFastPage(const std::string& bytes, int w, int h);

} // namespace eng
