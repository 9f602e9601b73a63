#pragma once

// The building blocks every sound is made of: oscillators, envelopes, filters, shapers, echo.

#include "synth/Random.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace zs::synth {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

double noteToFrequency(double midiNote);
double semitonesToRatio(double semitones);
double decibelsToGain(double db);
double gainToDecibels(double gain);

enum class Wave { Sine, Square, Saw, Triangle, Noise, SteppedNoise };

// A phase-accumulating oscillator. Square and saw are band-limited with polyBLEP so high notes
// stay clean; the stepped noise draws a new random level once per cycle, which gives noise a pitch.
class Oscillator {
  public:
    Oscillator(Wave wave, double duty, std::uint64_t seed);

    // One sample at the given frequency; phaseOffset (in cycles) is where phase modulation enters.
    double next(double frequency, double phaseOffset = 0.0);

  private:
    Wave wave_;
    double duty_;
    double phase_ = 0.0;
    double held_ = 0.0;
    Random random_;
};

struct Adsr {
    double attack = 0.002;
    double decay = 0.05;
    double sustain = 1.0;
    double release = 0.05;
};

// Envelope level at time t (seconds from note-on) for a note released at `gate` seconds.
// Attack is a straight rise; decay and release ease out so they never end on a corner.
double adsrLevel(const Adsr& envelope, double gate, double t);

enum class FilterType { Lowpass, Highpass, Bandpass, Lowpass1Pole, Highpass1Pole };

// Biquad (12 dB/octave) or one-pole (6 dB/octave) filter; the cutoff can be changed every sample.
class Filter {
  public:
    Filter(FilterType type, double cutoff, double q);
    void setCutoff(double cutoff);
    double process(double x);

  private:
    FilterType type_;
    double q_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
    double onePoleCoefficient_ = 0, onePoleState_ = 0;
};

// Soft saturation normalised so that full scale stays full scale: drive 1 is clean.
class SoftClip {
  public:
    explicit SoftClip(double drive);
    double process(double x) const { return drive_ > 1.0 ? std::tanh(drive_ * x) * normaliser_ : x; }

  private:
    double drive_;
    double normaliser_;
};

// Lowers both the sample rate and the resolution, for the crunchy cheap-speaker sound.
class BitCrusher {
  public:
    BitCrusher(int bits, double rate);
    double process(double x);

  private:
    double step_;
    double holdSamples_;
    double counter_ = 0.0;
    double held_ = 0.0;
};

// Feedback echo with a darkening low-pass in the loop, so each repeat sounds further away.
class Echo {
  public:
    Echo(double time, double feedback, double mix, double tone);
    double process(double x);

  private:
    std::vector<double> buffer_;
    std::size_t position_ = 0;
    double feedback_;
    double mix_;
    Filter damping_;
};

// Removes the slow drift a lopsided waveform leaves, so nothing sits off-centre.
class DcBlocker {
  public:
    double process(double x);

  private:
    double previousIn_ = 0.0;
    double previousOut_ = 0.0;
};

} // namespace zs::synth
