/*
 * Turns one 64-bit seed into a repeatable stream of 32-bit draws and maps integer and float ranges
 * from it.
 */
#include "Random.h"

#include "RandomCore.h"

namespace eng {

void Random::Seed(uint64_t seed) {
    state_[0] = SplitMix64(seed);
    state_[1] = SplitMix64(seed);
}

uint32_t Random::NextU32() {
    // xorshift128+
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened before subtracting, since b - a can overflow int: INT_MIN to INT_MAX spans
    // 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // For a span of 6 the limit is 4294967292, so the top four raw values are drawn again.
    do r = NextU32();
    while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
    // 24 bits over [0, 2^24 - 1] reach both ends exactly.
    float u = Unit(NextU32());
    return u >= 1.0f ? b : a + (b - a) * u;
}

} // namespace eng
