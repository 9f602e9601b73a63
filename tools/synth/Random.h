#pragma once

#include "../../Engine/core/RandomCore.h"

#include <cstdint>

namespace zs::synth {

// Our own generator instead of <random> distributions, whose output differs between standard
// libraries: a definition must render to the same bytes everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() { return eng::SplitMix64(state_); }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }

  private:
    std::uint64_t state_;
};

// Derives an independent seed for one voice of a sound from the sound's seed and the voice's indices.
inline std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0) {
    Random r(seed ^ (a * 0xD6E8FEB86659FD93ull) ^ (b * 0xA0761D6478BD642Full) ^ (c * 0xE7037ED1A0B428DBull));
    return r.next();
}

} // namespace zs::synth
