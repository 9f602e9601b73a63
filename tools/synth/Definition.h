#pragma once

// The in-memory form of an Assets/Audio/*.json sound definition. Assets/Audio/README.md documents
// the JSON side; parseDefinition checks every field and names the bad one when it refuses a file.

#include "synth/Dsp.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs::synth {

class DefinitionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FilterSpec {
    FilterType type = FilterType::Lowpass;
    double cutoff = 1000.0;
    double cutoffEnd = 1000.0; // the cutoff glides exponentially to this value...
    double sweepTime = 0.0;    // ...over this time; 0 means over the whole voice
    double q = 0.707;
};

// A pitch offset in semitones reached at a time; the pitch moves in straight lines (in
// semitones) between points and holds after the last one.
struct PitchPoint {
    double time = 0.0;
    double semitones = 0.0;
};

struct Modulation {
    double rate = 0.0;
    double depth = 0.0;
};

struct FmSpec {
    double ratio = 1.0;
    double index = 0.0; // peak phase deviation in radians
    double decay = 0.0; // time constant of the index fading out; 0 keeps it constant
};

struct CrushSpec {
    int bits = 16;
    double rate = kSampleRate;
};

struct EchoSpec {
    double time = 0.0;
    double feedback = 0.0;
    double mix = 0.0;
    double tone = 5000.0;
};

struct VoiceSpec {
    Wave wave = Wave::Sine;
    std::optional<double> frequency; // absolute pitch; without it the voice plays the note
    double transpose = 0.0;          // semitones
    double detune = 0.0;             // cents
    std::vector<PitchPoint> sweep;
    Modulation vibrato; // semitones
    Modulation wobble;  // random drift, semitones
    Modulation tremolo; // depth 0..1
    std::optional<FmSpec> fm;
    double duty = 0.5;
    Adsr envelope;
    double drive = 1.0;
    std::optional<CrushSpec> crush;
    std::vector<FilterSpec> filters;
    double gain = 1.0;
    double start = 0.0;             // effect layers: start offset
    std::optional<double> duration; // effect layers: length; music voices: fixed one-shot length
};

struct EffectSpec {
    std::vector<VoiceSpec> layers;
    std::vector<FilterSpec> filters;
    std::optional<EchoSpec> echo;
    std::optional<double> duration;
    double fadeIn = 0.002;
    double fadeOut = 0.015;
};

struct Instrument {
    std::string name;
    std::vector<VoiceSpec> voices;
    double gain = 1.0;
    double pan = 0.0;      // -1 left .. 1 right
    double spread = 0.0;   // seconds the right side lags, for width
    double hitNote = 60.0; // the MIDI note an "x" hit plays
    std::optional<EchoSpec> echo;
};

struct NoteEvent {
    int step = 0;
    int length = 1;            // in steps
    std::vector<double> notes; // MIDI note numbers
    double velocity = 0.75;
};

struct Pattern {
    std::string name;
    int instrument = 0;
    int steps = 0;
    std::vector<NoteEvent> events;
};

struct PatternUse {
    int pattern = 0;
    double transpose = 0.0;
};

struct Section {
    std::vector<PatternUse> play;
    int repeat = 1;
};

struct MusicSpec {
    double tempo = 120.0;
    int stepsPerBeat = 4;
    double swing = 0.0;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Section> song;
};

enum class SoundKind { Effect, Music };

struct Definition {
    SoundKind kind = SoundKind::Effect;
    std::uint64_t seed = 1;
    double peakDb = -1.5; // the peak, or with a loudness target the ceiling the peak must stay under
    // Loudness target in LUFS: an effect's loudest 400 ms, a music loop's whole length.
    std::optional<double> loudness;
    double drive = 1.0; // soft saturation of the finished mix: evens out the peaks before normalising
    EffectSpec effect;
    MusicSpec music;
};

// Throws DefinitionError("<sourceName>: <field>: <what is wrong>").
Definition parseDefinition(const std::string& text, const std::string& sourceName);

struct NoteSteps {
    std::vector<NoteEvent> events;
    int steps = 0;
};

// Parses a pattern's note string ("A2 - . C3+E3! | x . X ."); throws std::invalid_argument
// naming the step.
NoteSteps parseNotes(const std::string& notes, double hitNote);

// "C4" -> 60, "F#2" -> 42, "Bb1" -> 34; throws std::invalid_argument.
int parseNoteName(const std::string& name);

} // namespace zs::synth
