#pragma once

#include <cstdint>
#include <vector>

namespace zs::synth {

// Rendered sound: interleaved samples in [-1, 1].
struct Audio {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<float> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// A complete 16-bit PCM RIFF/WAVE file.
std::vector<std::uint8_t> encodeWav(const Audio& audio);

} // namespace zs::synth
