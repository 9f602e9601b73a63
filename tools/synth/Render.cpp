/*
 * Turns a definition into finished samples and measures the result. Each voice is rendered on its
 * own into a buffer, mixed into an effect or into a music loop, cleaned of DC and then brought to
 * its final level. Effects are mono, with a fixed length and faded ends; music is stereo and
 * circular, so tails and echoes from the end carry into the start. Random seeds derive from the
 * definition's seed and from voice and note indices, not from shared state, which lets instruments
 * render in parallel with repeatable results.
 */
#include "synth/Render.h"

#include "synth/Loudness.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

namespace zs::synth {

namespace {

// Filters with a gliding cutoff get new coefficients this often; finer steps are inaudible.
constexpr int kCutoffUpdateInterval = 16;

// Rounds to the nearest sample. The time must not be negative, because the unsigned result would
// become huge.
std::size_t toSamples(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

// Points must be in time order. Before the first point its pitch already applies. From 12
// semitones at 0 s to 0 at 0.1 s, t = 0.025 gives 12 - 12 * 0.25 = 9.
double sweepAt(const std::vector<PitchPoint>& points, double t) {
    if (points.empty()) return 0.0;
    if (t <= points.front().time) return points.front().semitones;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const PitchPoint& a = points[i - 1];
        const PitchPoint& b = points[i];
        // The strict comparison lets two points at the same time act as a jump: at that moment the
        // search has already moved past the first of them.
        if (t < b.time) {
            const double span = b.time - a.time;
            return span <= 0.0 ? b.semitones
                               : a.semitones + (b.semitones - a.semitones) * (t - a.time) / span;
        }
    }
    return points.back().semitones;
}

// Slow random pitch drift: random targets at `rate` per second, eased between with a cosine.
class Wobble {
  public:
    Wobble(const Modulation& m, std::uint64_t seed) : m_(m), random_(seed) {
        from_ = random_.bipolar();
        to_ = random_.bipolar();
    }

    double next() {
        if (m_.depth <= 0.0 || m_.rate <= 0.0) return 0.0;
        const double eased = 0.5 - 0.5 * std::cos(kPi * position_);
        const double value = m_.depth * (from_ + (to_ - from_) * eased);
        position_ += m_.rate / kSampleRate;
        // The old target becomes the new start, so the drift stays continuous. At a rate of 5 a
        // new target is drawn about every 8820 samples.
        if (position_ >= 1.0) {
            position_ -= 1.0;
            from_ = to_;
            to_ = random_.bipolar();
        }
        return value;
    }

  private:
    Modulation m_;
    Random random_;
    double from_ = 0.0, to_ = 0.0, position_ = 0.0;
};

class FilterChain {
  public:
    // The specs are held by reference and must outlive the chain. Without a sweep time the glide
    // takes the whole length, kept to at least 1 ms so that process never divides by zero.
    FilterChain(const std::vector<FilterSpec>& specs, double totalSeconds) : specs_(specs) {
        for (const FilterSpec& s : specs_) {
            filters_.emplace_back(s.type, s.cutoff, s.q);
            sweepTimes_.push_back(s.sweepTime > 0.0 ? s.sweepTime : std::max(totalSeconds, 1e-3));
        }
    }

    double process(double x, std::size_t sample) {
        // The sample index must count up from 0 with each call, as it sets both the glide time and
        // the moments of update.
        if (sample % kCutoffUpdateInterval == 0) {
            const double t = static_cast<double>(sample) / kSampleRate;
            for (std::size_t i = 0; i < specs_.size(); ++i) {
                const FilterSpec& s = specs_[i];
                if (s.cutoffEnd == s.cutoff) continue;
                // The glide is even in octaves: from 1000 to 4000 Hz, halfway gives 1000 * 4^0.5 =
                // 2000 Hz. Capping u at 1 holds the end value afterwards.
                const double u = std::min(t / sweepTimes_[i], 1.0);
                filters_[i].setCutoff(s.cutoff * std::pow(s.cutoffEnd / s.cutoff, u));
            }
        }
        for (Filter& f : filters_) x = f.process(x);
        return x;
    }

  private:
    const std::vector<FilterSpec>& specs_;
    std::vector<Filter> filters_;
    std::vector<double> sweepTimes_;
};

double peakOf(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float s : samples) peak = std::max(peak, static_cast<double>(std::abs(s)));
    // Callers divide by this peak, so a silent or infinite one stops the render here.
    if (!(peak > 1e-9) || !std::isfinite(peak)) throw DefinitionError("renders to silence");
    return peak;
}

void scale(std::vector<float>& samples, double factor) {
    for (float& s : samples) s = static_cast<float>(s * factor);
}

// Saturates the mix at full scale (so the drive acts the same whatever the raw level), then sets
// the final level: the loudness target where there is one, never letting the peak pass its
// ceiling, or else the peak.
void finish(std::vector<float>& samples, int channels, const Definition& d) {
    if (d.drive > 1.0) {
        scale(samples, 1.0 / peakOf(samples));
        const SoftClip clip(d.drive);
        for (float& s : samples) s = static_cast<float>(clip.process(s));
    }
    // The peak is taken again because saturation may have changed it. For a ceiling of -1.5 dB and
    // a peak of 0.5 the factor is about 0.841 / 0.5 = 1.68.
    double factor = decibelsToGain(d.peakDb) / peakOf(samples);
    if (d.loudness) {
        const Loudness now = measureLoudness(samples, channels);
        const double level = d.kind == SoundKind::Effect ? now.momentaryMax : now.integrated;
        // The smaller factor wins. A sound 6 dB under its target asks for about 2.0, but if the
        // peak allows only 1.68 it gets 1.68 and stays below the target.
        factor = std::min(factor, decibelsToGain(*d.loudness - level));
    }
    scale(samples, factor);
}

// Feedback must stay below 1 for the logarithm to give a sensible count. With 0.5 it is 1 +
// ceil(5.06) = 7 repeats, so a 0.2 s echo adds 1.4 s; the cap is 3 s.
double echoTail(const EchoSpec& e) {
    // Enough repeats for the echo to fall about 30 dB below the sound.
    const double repeats = e.feedback > 0.01 ? 1.0 + std::ceil(std::log(0.03) / std::log(e.feedback)) : 1.0;
    return std::min(e.time * repeats, 3.0);
}

Audio renderEffect(const Definition& d) {
    const EffectSpec& e = d.effect;
    double seconds = 0.0;
    // Every layer must have a duration here, as it is read without a check. An explicit effect
    // duration replaces the computed length, echo tail included, and may cut layers short.
    for (const VoiceSpec& layer : e.layers) seconds = std::max(seconds, layer.start + *layer.duration);
    if (e.echo) seconds += echoTail(*e.echo);
    if (e.duration) seconds = *e.duration;
    const std::size_t length = std::max<std::size_t>(1, toSamples(seconds));

    std::vector<double> mix(length, 0.0);
    for (std::size_t i = 0; i < e.layers.size(); ++i) {
        const VoiceSpec& layer = e.layers[i];
        // A layer has no note to follow, so the note frequency and gate are 0: pitch comes from
        // the layer's own frequency and the gate from its duration.
        const std::vector<double> voice = renderVoice(layer, 0.0, 0.0, 1.0, mixSeed(d.seed, i));
        const std::size_t start = toSamples(layer.start);
        for (std::size_t j = 0; j < voice.size() && start + j < length; ++j) mix[start + j] += voice[j];
    }

    FilterChain master(e.filters, seconds);
    std::optional<Echo> echo;
    if (e.echo) echo.emplace(e.echo->time, e.echo->feedback, e.echo->mix, e.echo->tone);
    DcBlocker dc;
    Audio audio;
    audio.channels = 1;
    audio.samples.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        double x = master.process(mix[i], i);
        if (echo) x = echo->process(x);
        audio.samples[i] = static_cast<float>(dc.process(x));
    }
    // Raised-cosine fades so the first and last samples are silent: no click when the sound
    // starts or is cut off at its end.
    const std::size_t fadeIn = std::min(length, std::max<std::size_t>(1, toSamples(e.fadeIn)));
    const std::size_t fadeOut = std::min(length, std::max<std::size_t>(1, toSamples(e.fadeOut)));
    for (std::size_t i = 0; i < fadeIn; ++i)
        audio.samples[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fadeIn));
    for (std::size_t i = 0; i < fadeOut; ++i)
        audio.samples[length - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fadeOut));
    // Levelling comes after the fades, so the peak and loudness are measured on the sound as it
    // will be heard.
    finish(audio.samples, audio.channels, d);
    return audio;
}

// Adds a voice into a loop; a tail that runs past the end wraps round to the start.
void addWrapped(std::vector<double>& loop, std::size_t start, const std::vector<double>& voice, double gain) {
    // The modulo handles a start at or past the loop's end, and the reset below lets a voice
    // longer than the loop wrap more than once.
    std::size_t at = start % loop.size();
    for (double x : voice) {
        loop[at] += x * gain;
        if (++at == loop.size()) at = 0;
    }
}

int sectionLength(const MusicSpec& m, const Section& s) {
    // Starting at 1 gives a section with no patterns one step of silence.
    int steps = 1;
    for (const PatternUse& use : s.play) steps = std::max(steps, m.patterns[use.pattern].steps);
    return steps;
}

// Runs a loop's worth of audio through a stateful process twice and keeps the second pass, so
// the echoes and filter states at the start are the ones the end of the loop leaves behind.
template <typename Process> void processAsLoop(std::vector<double>& loop, Process&& process) {
    for (double x : loop) process(x);
    for (double& x : loop) x = process(x);
}

struct NoteToPlay {
    std::size_t start = 0; // sample
    double frequency = 0.0;
    double gate = 0.0;
    double velocity = 0.0;
    std::uint64_t seed = 0;
};

// Every note the song plays, per instrument, in song order.
std::vector<std::vector<NoteToPlay>> sequence(const Definition& d, std::size_t& length) {
    const MusicSpec& m = d.music;
    // At tempo 120 with 4 steps per beat a step lasts 60 / 480 = 0.125 s.
    const double stepSeconds = 60.0 / (m.tempo * m.stepsPerBeat);
    int totalSteps = 0;
    for (const Section& s : m.song) totalSteps += sectionLength(m, s) * s.repeat;
    length = toSamples(totalSteps * stepSeconds);
    auto stepToSample = [&](int step) {
        // Odd steps, counted from the song's start, are delayed by a fraction of a step: with
        // swing 0.2, step 3 falls at 3.2 * 0.125 = 0.4 s. Working from the absolute step keeps
        // rounding errors from adding up.
        const double swing = (step % 2 == 1) ? m.swing : 0.0;
        return toSamples((step + swing) * stepSeconds);
    };

    std::vector<std::vector<NoteToPlay>> notes(m.instruments.size());
    int sectionStart = 0;
    for (const Section& section : m.song) {
        const int steps = sectionLength(m, section);
        for (int repeat = 0; repeat < section.repeat; ++repeat, sectionStart += steps) {
            for (const PatternUse& use : section.play) {
                const Pattern& pattern = m.patterns[use.pattern];
                std::vector<NoteToPlay>& played = notes[pattern.instrument];
                // A pattern shorter than its section repeats to fill it.
                for (int loopStart = 0; loopStart < steps; loopStart += pattern.steps) {
                    for (const NoteEvent& event : pattern.events) {
                        // Cuts the last repeat at the section's end: a 12-step pattern in a
                        // 16-step section starts again at 12 and plays only its first 4 steps.
                        // Patterns need at least one step, or the loop would not advance.
                        if (loopStart + event.step >= steps) continue;
                        for (double note : event.notes) {
                            NoteToPlay n;
                            n.start = stepToSample(sectionStart + loopStart + event.step);
                            n.frequency = noteToFrequency(note + use.transpose);
                            n.gate = event.length * stepSeconds;
                            n.velocity = event.velocity;
                            // The running note count separates the notes of a chord and of each
                            // repeat. Since it is kept per instrument, adding notes to one
                            // instrument leaves the noise of the others unchanged.
                            n.seed = mixSeed(d.seed, pattern.instrument, played.size());
                            played.push_back(n);
                        }
                    }
                }
            }
        }
    }
    return notes;
}

// One instrument's part of the loop, echo included.
std::vector<double> renderPart(const Instrument& instrument, const std::vector<NoteToPlay>& notes,
                               std::size_t length) {
    std::vector<double> bus(length, 0.0);
    for (const NoteToPlay& n : notes) {
        for (std::size_t v = 0; v < instrument.voices.size(); ++v) {
            const std::vector<double> voice =
                renderVoice(instrument.voices[v], n.frequency, n.gate, n.velocity, mixSeed(n.seed, v));
            addWrapped(bus, n.start, voice, instrument.gain);
        }
    }
    if (instrument.echo) {
        Echo echo(instrument.echo->time, instrument.echo->feedback, instrument.echo->mix,
                  instrument.echo->tone);
        // The echo is captured by reference so that its delay line survives from the first pass
        // into the second.
        processAsLoop(bus, [&](double x) { return echo.process(x); });
    }
    return bus;
}

Audio renderMusic(const Definition& d) {
    const MusicSpec& m = d.music;
    std::size_t length = 0;
    const std::vector<std::vector<NoteToPlay>> notes = sequence(d, length);
    // Must come before any mixing, because the wrapping code takes remainders by length.
    if (length == 0) throw DefinitionError("song: is shorter than one sample");

    // Parts are independent and seeded by their own notes, so rendering them side by side gives
    // the same bytes as one after another, only sooner.
    std::vector<std::future<std::vector<double>>> parts;
    for (std::size_t i = 0; i < m.instruments.size(); ++i)
        parts.push_back(std::async(std::launch::async, renderPart, std::cref(m.instruments[i]),
                                   std::cref(notes[i]), length));

    std::vector<double> left(length, 0.0), right(length, 0.0);
    for (std::size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& instrument = m.instruments[i];
        // Results are added in instrument order, whichever finishes first, so the floating-point
        // sums repeat exactly. An exception from a part also surfaces here.
        const std::vector<double> bus = parts[i].get();
        // Equal-power panning, scaled so the centre has gain 1 on both sides. Fully left gives
        // about 1.414 and 0.
        const double angle = (instrument.pan + 1.0) * kPi / 4.0;
        const double leftGain = std::cos(angle) * std::sqrt(2.0);
        const double rightGain = std::sin(angle) * std::sqrt(2.0);
        const std::size_t lag = toSamples(instrument.spread) % length;
        for (std::size_t j = 0; j < length; ++j) {
            left[j] += bus[j] * leftGain;
            // The right side reads lag samples back, wrapping to the loop's end. Adding length
            // first keeps the unsigned index from going below zero.
            right[j] += bus[(j + length - lag) % length] * rightGain;
        }
    }
    DcBlocker dcLeft, dcRight;
    processAsLoop(left, [&](double x) { return dcLeft.process(x); });
    processAsLoop(right, [&](double x) { return dcRight.process(x); });

    Audio audio;
    audio.channels = 2;
    audio.samples.resize(2 * length);
    for (std::size_t j = 0; j < length; ++j) {
        audio.samples[2 * j] = static_cast<float>(left[j]);
        audio.samples[2 * j + 1] = static_cast<float>(right[j]);
    }
    // One factor serves both channels, which preserves the stereo balance.
    finish(audio.samples, audio.channels, d);
    return audio;
}

} // namespace

// Builds one voice sample by sample: pitch, oscillator, envelope, tremolo, saturation, crusher,
// filters, then gain. Saturation follows the envelope, so louder moments distort more, while
// velocity comes last and changes only the level, not the tone.
std::vector<double> renderVoice(const VoiceSpec& v, double noteFrequency, double gate, double velocity,
                                std::uint64_t seed) {
    double total = 0.0;
    if (v.duration) {
        total = *v.duration;
        // A fixed duration overrides the caller's gate, so the release ends with the sound: 0.5 s
        // with a 0.1 s release gives a gate of 0.4 s.
        gate = std::max(0.0, total - v.envelope.release);
    } else {
        total = gate + v.envelope.release;
    }
    const std::size_t length = std::max<std::size_t>(1, toSamples(total));
    const double base =
        v.frequency.value_or(noteFrequency) * semitonesToRatio(v.transpose + v.detune / 100.0);

    Oscillator oscillator(v.wave, v.duty, seed);
    Oscillator modulator(Wave::Sine, 0.5, 0);
    // The altered seed keeps the drift from following the same random sequence as a noise
    // oscillator.
    Wobble wobble(v.wobble, seed ^ 0x5EEDull);
    FilterChain filters(v.filters, total);
    const SoftClip drive(v.drive);
    std::optional<BitCrusher> crusher;
    if (v.crush) crusher.emplace(v.crush->bits, v.crush->rate);
    const bool pitchMoves = !v.sweep.empty() || v.vibrato.depth > 0.0 || v.wobble.depth > 0.0;

    std::vector<double> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double frequency = base;
        if (pitchMoves) {
            const double semitones = sweepAt(v.sweep, t) +
                                     v.vibrato.depth * std::sin(2.0 * kPi * v.vibrato.rate * t) +
                                     wobble.next();
            frequency *= semitonesToRatio(semitones);
        }
        double phaseOffset = 0.0;
        if (v.fm) {
            const double index = v.fm->decay > 0.0 ? v.fm->index * std::exp(-t / v.fm->decay) : v.fm->index;
            // The index is in radians but the oscillator takes cycles, hence the division: an
            // index of pi shifts by up to half a cycle. The modulator follows the moving pitch, so
            // the ratio holds through sweeps.
            phaseOffset = index / (2.0 * kPi) * modulator.next(frequency * v.fm->ratio);
        }
        double x = oscillator.next(frequency, phaseOffset) * adsrLevel(v.envelope, gate, t);
        // Tremolo only lowers the level, between 1 and 1 - depth, and starts at full level.
        if (v.tremolo.depth > 0.0)
            x *= 1.0 - v.tremolo.depth * (0.5 - 0.5 * std::cos(2.0 * kPi * v.tremolo.rate * t));
        x = drive.process(x);
        if (crusher) x = crusher->process(x);
        out[i] = filters.process(x, i) * v.gain * velocity;
    }
    return out;
}

Audio render(const Definition& definition) {
    return definition.kind == SoundKind::Effect ? renderEffect(definition) : renderMusic(definition);
}

Levels measure(const Audio& audio) {
    Levels levels;
    if (audio.samples.empty()) return levels;
    double sum = 0.0, squares = 0.0;
    for (float s : audio.samples) {
        // Non-finite samples are flagged and left out of the peak and sums, though they still
        // count in n.
        if (!std::isfinite(s)) {
            levels.finite = false;
            continue;
        }
        levels.peak = std::max(levels.peak, static_cast<double>(std::abs(s)));
        sum += s;
        squares += static_cast<double>(s) * s;
    }
    const double n = static_cast<double>(audio.samples.size());
    levels.dcOffset = sum / n;
    levels.rms = std::sqrt(squares / n);
    const std::size_t channels = static_cast<std::size_t>(std::max(audio.channels, 1));
    for (std::size_t c = 0; c < channels && c < audio.samples.size(); ++c) {
        // Takes the largest sample of the first and last frames: for 10 stereo samples, indices 0,
        // 1, 8 and 9.
        levels.edge =
            std::max({levels.edge, static_cast<double>(std::abs(audio.samples[c])),
                      static_cast<double>(std::abs(audio.samples[audio.samples.size() - channels + c]))});
    }
    const Loudness loudness = measureLoudness(audio.samples, audio.channels);
    levels.momentaryLufs = loudness.momentaryMax;
    levels.integratedLufs = loudness.integrated;
    return levels;
}

} // namespace zs::synth
