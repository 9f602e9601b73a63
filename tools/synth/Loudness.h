#pragma once

// How loud a sound seems, rather than how tall its peaks are: the mean power after the ear-shaped
// K-weighting (a shelf that lifts the presence range and a high-pass below the bass), in LUFS.
// A mono sound counts as played on both speakers, which is how the game plays its effects, so an
// effect and a stereo music loop with the same figure sit at the same level in the mix.

#include <vector>

namespace zs::synth {

struct Loudness {
    double momentaryMax = -120.0; // the loudest 400 ms window; a shorter sound counts as padded with silence
    double integrated = -120.0;   // the whole sound
};

Loudness measureLoudness(const std::vector<float>& interleaved, int channels);

} // namespace zs::synth
