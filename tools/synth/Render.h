#pragma once

#include "synth/Definition.h"
#include "synth/Wav.h"

#include <cstdint>
#include <vector>

namespace zs::synth {

// Renders a definition: an effect to mono, music to a stereo loop whose end runs seamlessly into
// its start. Both are normalised to the definition's loudness or peak. Throws DefinitionError if it is
// silent.
Audio render(const Definition& definition);

// One voice, alone: `gate` is how long the note is held (ignored when the voice has a fixed
// duration). Returns mono samples, enveloped, filtered and scaled by gain and velocity.
std::vector<double> renderVoice(const VoiceSpec& voice, double noteFrequency, double gate, double velocity,
                                std::uint64_t seed);

// Numbers that stand in for listening.
struct Levels {
    double peak = 0.0; // largest |sample|, 1 = full scale
    double rms = 0.0;
    double dcOffset = 0.0;          // mean sample value
    bool finite = true;             // no NaN or infinity anywhere
    double edge = 0.0;              // largest |sample| of the first and last frames
    double momentaryLufs = -120.0;  // loudness of the loudest 400 ms (Loudness.h)
    double integratedLufs = -120.0; // loudness of the whole sound
};

Levels measure(const Audio& audio);

} // namespace zs::synth
