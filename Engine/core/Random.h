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
    // The whole state, so that a recorded match can start from where it started.
    void State(uint64_t out[2]) const { out[0] = state_[0], out[1] = state_[1]; }
    void SetState(const uint64_t in[2]) { state_[0] = in[0], state_[1] = in[1]; }
    // Maps raw bits onto [0, 1], both ends included.
    static float Unit(uint32_t bits) { return static_cast<float>(bits >> 8) / 16777215.0f; }

  private:
    uint64_t state_[2]{};
};

} // namespace eng
