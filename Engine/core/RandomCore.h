#pragma once
// The mixing step every random stream of the game and of its build tools grows from: the game's
// seeded source takes its state from it, the sound synthesiser draws its noise from it. Header only
// and our own, so a seed gives the same numbers on every machine and in every tool.
#include <cstdint>

namespace eng {

// Advances `state` by one step and returns 64 well-mixed bits of it (SplitMix64).
constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace eng
