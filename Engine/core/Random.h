#pragma once
#include <cstdint>

namespace eng {

// The game's one seeded random source. The mapping from raw bits to ranges
// is our own so that a seed gives the same match on every machine.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // Uniform integer in [a, b): b excluded. Returns a when b <= a.
    int Range(int a, int b);
    // Uniform float in [a, b]: both ends included.
    float Range(float a, float b);

    uint32_t NextU32();
    // Maps raw bits onto [0, 1], both ends included.
    static float Unit(uint32_t bits) { return static_cast<float>(bits >> 8) / 16777215.0f; }

  private:
    uint64_t state_[2]{};
};

} // namespace eng
