/*
 * Filters each channel through two biquads in series, squares the result and adds the channels
 * into one power value per frame. Both figures come from that one array: its mean gives the
 * integrated loudness, and the strongest sliding window gives the momentary maximum. Empty input
 * or a channel count below 1 returns the defaults.
 */
#include "synth/Loudness.h"

#include "synth/Dsp.h"

#include <algorithm>
#include <cmath>

namespace zs::synth {

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, matched to our sample rate from their analogue prototypes.
Biquad presenceShelf() {
    const double k = std::tan(kPi * 1681.974450955533 / kSampleRate), q = 0.7071752369554196;
    const double high = std::pow(10.0, 3.999843853973347 / 20.0), band = std::pow(high, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(high + band * k / q + k * k) / a0, 2.0 * (k * k - high) / a0, (high - band * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad bassCut() {
    const double k = std::tan(kPi * 38.13547087602444 / kSampleRate), q = 0.5003270373238773;
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double toLufs(double meanPower) {
    return -0.691 + 10.0 * std::log10(std::max(meanPower, 1e-12));
}

} // namespace

Loudness measureLoudness(const std::vector<float>& interleaved, int channels) {
    Loudness result;
    if (channels < 1 || interleaved.empty()) return result;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    // Power per frame, summed over the speakers.
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < channels; ++c) {
        // Fresh filters for each channel, since their memory must not leak from one channel into
        // the next.
        Biquad shelf = presenceShelf(), cut = bassCut();
        for (std::size_t i = 0; i < frames; ++i) {
            const double y = cut.process(shelf.process(interleaved[i * channels + c]));
            power[i] += y * y;
        }
    }
    // Doubling the power stands for the second speaker and adds about 3 dB.
    if (channels == 1)
        for (double& p : power) p *= 2.0;

    double total = 0.0;
    for (double p : power) total += p;
    result.integrated = toLufs(total / static_cast<double>(frames));

    const std::size_t window = kSampleRate * 4 / 10, hop = kSampleRate / 100;
    // With prefix sums a window's power is one subtraction, however long the window: running[end]
    // - running[start] covers frames start to end - 1.
    std::vector<double> running(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i) running[i + 1] = running[i] + power[i];
    double loudest = 0.0;
    for (std::size_t start = 0;; start += hop) {
        // The last window is cut at the end of the sound, yet the sum is still divided by the full
        // 17640 frames, so a 0.2 s sound of steady power reads about 3 dB below its integrated
        // value.
        const std::size_t end = std::min(frames, start + window);
        loudest = std::max(loudest, running[end] - running[start]);
        if (end == frames) break;
    }
    result.momentaryMax = toLufs(loudest / static_cast<double>(window));
    return result;
}

} // namespace zs::synth
