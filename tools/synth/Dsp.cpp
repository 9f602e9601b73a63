/*
 * Works one sample at a time: an oscillator makes the raw signal and the other processors reshape
 * it. Phase, filter memory, delay line and held levels persist between calls, so a stateful object
 * needs its own instance per signal and one call per sample, in time order. The envelope and the
 * unit conversions depend on their arguments alone and can be called in any order.
 */
#include "synth/Dsp.h"

#include <algorithm>
#include <cmath>

namespace zs::synth {

double noteToFrequency(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}
double semitonesToRatio(double semitones) {
    return std::pow(2.0, semitones / 12.0);
}
double decibelsToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
double gainToDecibels(double gain) {
    return 20.0 * std::log10(std::max(gain, 1e-12));
}

namespace {

// Corrects the jump of a naive saw or square over the sample where it happens.
double polyBlep(double t, double dt) {
    // Phase t lies in [0, 1) and dt is the phase step. Just after the jump the correction climbs
    // from -1 to 0: half a step in, it is 1 - 0.25 - 1 = -0.25. With dt at 0 neither branch is
    // taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wrap01(double x) {
    return x - std::floor(x);
}

} // namespace

Oscillator::Oscillator(Wave wave, double duty, std::uint64_t seed)
    : wave_(wave), duty_(std::clamp(duty, 0.01, 0.99)), random_(seed) {
    held_ = random_.bipolar();
}

double Oscillator::next(double frequency, double phaseOffset) {
    // Holding the step to half a cycle means the single subtraction below always brings the phase
    // back under 1.
    const double dt = std::clamp(frequency / kSampleRate, 0.0, 0.5);
    const double p = wrap01(phase_ + phaseOffset);
    double out = 0.0;
    switch (wave_) {
    case Wave::Sine:
        out = std::sin(2.0 * kPi * p);
        break;
    case Wave::Square:
        // The rise sits at phase 0 and the fall at duty. Shifting by 1 - duty moves the fall to 0
        // so the same correction fits, subtracted because this jump goes down.
        out = (p < duty_ ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(wrap01(p + 1.0 - duty_), dt);
        break;
    case Wave::Saw:
        out = 2.0 * p - 1.0 - polyBlep(p, dt);
        break;
    case Wave::Triangle:
        out = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        break;
    case Wave::Noise:
        out = random_.bipolar();
        break;
    case Wave::SteppedNoise:
        out = held_;
        break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) {
        phase_ -= 1.0;
        if (wave_ == Wave::SteppedNoise) held_ = random_.bipolar();
    }
    return out;
}

double adsrLevel(const Adsr& e, double gate, double t) {
    auto held = [&](double time) {
        if (time < 0.0) return 0.0;
        if (time < e.attack) return time / e.attack;
        time -= e.attack;
        if (time < e.decay) {
            const double remaining = 1.0 - time / e.decay;
            return e.sustain + (1.0 - e.sustain) * remaining * remaining;
        }
        return e.sustain;
    };
    if (t < gate) return held(t);
    // The release starts from the level the gate caught: with a 0.1 s attack and a 0.05 s gate
    // that is 0.5, and halfway through the release it is 0.5 * 0.25 = 0.125.
    const double fromLevel = held(gate);
    if (e.release <= 0.0) return 0.0;
    const double u = (t - gate) / e.release;
    if (u >= 1.0) return 0.0;
    return fromLevel * (1.0 - u) * (1.0 - u);
}

Filter::Filter(FilterType type, double cutoff, double q) : type_(type), q_(std::max(q, 0.05)) {
    setCutoff(cutoff);
}

void Filter::setCutoff(double cutoff) {
    // The upper limit, 0.45 * 44100 = 19845 Hz, stays below half the sample rate. Only
    // coefficients change here, not the filter memory, so a glide carries on without a restart.
    const double f = std::clamp(cutoff, 10.0, 0.45 * kSampleRate);
    if (type_ == FilterType::Lowpass1Pole || type_ == FilterType::Highpass1Pole) {
        onePoleCoefficient_ = 1.0 - std::exp(-2.0 * kPi * f / kSampleRate);
        return;
    }
    // Audio EQ cookbook coefficients, normalised by a0.
    const double w = 2.0 * kPi * f / kSampleRate;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q_);
    const double a0 = 1.0 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (type_) {
    case FilterType::Lowpass:
        b0 = (1.0 - cosw) / 2.0;
        b1 = 1.0 - cosw;
        b2 = b0;
        break;
    case FilterType::Highpass:
        b0 = (1.0 + cosw) / 2.0;
        b1 = -(1.0 + cosw);
        b2 = b0;
        break;
    default: // band-pass with 0 dB at the centre
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    }
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cosw / a0;
    a2_ = (1.0 - alpha) / a0;
}

double Filter::process(double x) {
    if (type_ == FilterType::Lowpass1Pole || type_ == FilterType::Highpass1Pole) {
        onePoleState_ += onePoleCoefficient_ * (x - onePoleState_);
        return type_ == FilterType::Lowpass1Pole ? onePoleState_ : x - onePoleState_;
    }
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

SoftClip::SoftClip(double drive) : drive_(drive), normaliser_(drive > 1.0 ? 1.0 / std::tanh(drive) : 1.0) {}

BitCrusher::BitCrusher(int bits, double rate)
    : step_(2.0 / std::pow(2.0, std::clamp(bits, 1, 16))),
      holdSamples_(std::max(1.0, kSampleRate / std::max(rate, 1.0))) {}

double BitCrusher::process(double x) {
    // A fractional hold carries its remainder over: at 8000 Hz it is 5.5125 samples, so levels
    // last 5 or 6 samples and average out. Starting at 0 makes the first call capture its input.
    counter_ -= 1.0;
    if (counter_ < 0.0) {
        counter_ += holdSamples_;
        held_ = std::round(x / step_) * step_;
    }
    return held_;
}

Echo::Echo(double time, double feedback, double mix, double tone)
    : buffer_(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(time * kSampleRate))), 0.0),
      feedback_(feedback), mix_(mix), damping_(FilterType::Lowpass1Pole, tone, 0.707) {}

double Echo::process(double x) {
    // The old sample must be read before its slot is overwritten; that makes the delay exactly the
    // buffer length.
    const double delayed = buffer_[position_];
    buffer_[position_] = x + damping_.process(delayed) * feedback_;
    position_ = (position_ + 1) % buffer_.size();
    return x + delayed * mix_;
}

double DcBlocker::process(double x) {
    // About 5 Hz: well below anything we want to hear, fast enough to settle inside a short effect.
    constexpr double kPole = 0.9993;
    const double y = x - previousIn_ + kPole * previousOut_;
    previousIn_ = x;
    previousOut_ = y;
    return y;
}

} // namespace zs::synth
