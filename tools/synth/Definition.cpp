/*
 * Turns the JSON text of a sound definition into a checked Definition, or throws a DefinitionError
 * that says where in the text the trouble lies. parseDefinition reads the shared top-level fields
 * and then hands the same root reader to readEffect or readMusic, depending on "kind". Nested
 * objects get an ObjectReader of their own, whose path grows with the nesting, so an error names a
 * place such as layers[0].freq. Music is read in the order instruments, patterns, song, because
 * patterns refer to instruments by name and song sections refer to patterns; the names become
 * indices on the way. Note strings go through parseNotes and parseNoteName, which throw
 * std::invalid_argument without a path, and their callers here add it.
 */
#include "synth/Definition.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace zs::synth {

using nlohmann::json;

namespace {

// Reads the fields of one JSON object, checking types and ranges, and at the end refuses any
// field it was not asked for, so a misspelt "relase" fails the build instead of being ignored.
class ObjectReader {
  public:
    ObjectReader(const json& value, std::string path) : value_(value), path_(std::move(path)) {
        if (!value_.is_object()) fail(path_, "expected an object, got " + describe(value_));
    }

    // Asking does not mark the field as used, so a field that is tested here but never read is
    // still refused by finish().
    bool has(const std::string& key) const { return value_.contains(key); }

    // The root reader has an empty path, which gives "seed" at the top and "layers[0].freq"
    // further down, without a leading dot.
    std::string pathOf(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // The typed getters all fetch their value through here, which is what records the key for
    // finish(). The reference points into the parsed document and is valid as long as that is.
    const json& raw(const std::string& key) {
        if (!has(key)) fail(pathOf(key), "missing");
        used_.insert(key);
        return value_.at(key);
    }

    // The fallback is returned as it is, without a range check. A field that is present but null
    // does not count as absent and fails as a wrong type.
    double number(const std::string& key, double fallback, double min, double max) {
        if (!has(key)) return fallback;
        return requiredNumber(key, min, max);
    }

    double requiredNumber(const std::string& key, double min, double max) {
        if (!has(key)) fail(pathOf(key), "missing (a number is required)");
        const json& v = raw(key);
        if (!v.is_number()) fail(pathOf(key), "expected a number, got " + describe(v));
        const double d = v.get<double>();
        // Comparisons with NaN are false, so the two range tests alone would let it through; hence
        // the separate test for a finite value.
        if (!std::isfinite(d) || d < min || d > max) {
            std::ostringstream range;
            range << "must be between " << min << " and " << max << ", got " << d;
            fail(pathOf(key), range.str());
        }
        return d;
    }

    std::optional<double> optionalNumber(const std::string& key, double min, double max) {
        if (!has(key)) return std::nullopt;
        return requiredNumber(key, min, max);
    }

    int integer(const std::string& key, int fallback, int min, int max) {
        if (!has(key)) return fallback;
        const json& v = raw(key);
        // The test is on the JSON type, so 4 is accepted while 4.0 is refused.
        if (!v.is_number_integer()) fail(pathOf(key), "expected a whole number, got " + describe(v));
        // Read wide and range-checked before the narrowing to int, so a value too large for int is
        // reported and not cut down.
        const auto i = v.get<long long>();
        if (i < min || i > max) {
            fail(pathOf(key), "must be between " + std::to_string(min) + " and " + std::to_string(max) +
                                  ", got " + std::to_string(i));
        }
        return static_cast<int>(i);
    }

    std::string string(const std::string& key) {
        if (!has(key)) fail(pathOf(key), "missing (a string is required)");
        const json& v = raw(key);
        if (!v.is_string()) fail(pathOf(key), "expected a string, got " + describe(v));
        return v.get<std::string>();
    }

    // Maps a string field to an enum value. T is named at the call because it can't be deduced
    // from a braced list. The map is sorted, so the error lists the accepted words alphabetically.
    template <typename T> T choice(const std::string& key, const std::map<std::string, T>& options) {
        const std::string name = string(key);
        const auto it = options.find(name);
        if (it == options.end()) {
            std::string list;
            for (const auto& [option, unused] : options) list += (list.empty() ? "" : ", ") + option;
            fail(pathOf(key), "unknown value \"" + name + "\" (expected one of: " + list + ")");
        }
        return it->second;
    }

    // Has to come after the last read of the object, since a field not yet fetched counts as
    // unknown. This also catches fields that are valid elsewhere: "start" in a music voice is
    // refused because readVoice asks for it only in effects.
    void finish() const {
        for (const auto& [key, unused] : value_.items()) {
            if (!used_.count(key)) fail(pathOf(key), "unknown field");
        }
    }

    // Static, so that the helpers can report a path for which no reader exists, such as one array
    // element. As it never returns, callers can use the checked value right after the call.
    [[noreturn]] static void fail(const std::string& path, const std::string& message) {
        throw DefinitionError(path + ": " + message);
    }

    static std::string describe(const json& v) {
        std::string text = v.dump();
        // Keeps messages short: a dump of more than 40 bytes becomes its first 37 plus three dots,
        // 40 again.
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return std::string(v.type_name()) + " " + text;
    }

  private:
    // A reference and not a copy, so the JSON value must outlive the reader; don't construct one
    // from a temporary.
    const json& value_;
    std::string path_;
    std::set<std::string> used_;
};

constexpr double kMaxSeconds = 600.0;
constexpr double kMaxFrequency = 20000.0;

// Counts from 0, as in layers[0], unlike the step numbers in the messages of parseNotes, which
// count from 1.
std::string indexed(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

const json& requireArray(ObjectReader& r, const std::string& key) {
    const json& v = r.raw(key);
    if (!v.is_array())
        ObjectReader::fail(r.pathOf(key), "expected an array, got " + ObjectReader::describe(v));
    return v;
}

// The fields start with the defaults of Adsr and are passed as their own fallbacks, so a partial
// envelope changes just what it names.
Adsr readEnvelope(const json& value, const std::string& path) {
    ObjectReader r(value, path);
    Adsr e;
    e.attack = r.number("attack", e.attack, 0.0, kMaxSeconds);
    e.decay = r.number("decay", e.decay, 0.0, kMaxSeconds);
    e.sustain = r.number("sustain", e.sustain, 0.0, 1.0);
    e.release = r.number("release", e.release, 0.0, kMaxSeconds);
    r.finish();
    return e;
}

// The depth limit comes from the caller because the unit differs: readVoice allows 24 for vibrato
// and wobble but 1 for tremolo.
Modulation readModulation(const json& value, const std::string& path, double maxDepth) {
    ObjectReader r(value, path);
    Modulation m;
    m.rate = r.requiredNumber("rate", 0.0, 1000.0);
    m.depth = r.requiredNumber("depth", 0.0, maxDepth);
    r.finish();
    return m;
}

FilterSpec readFilter(const json& value, const std::string& path) {
    ObjectReader r(value, path);
    FilterSpec f;
    f.type = r.choice<FilterType>("type", {{"lowpass", FilterType::Lowpass},
                                           {"highpass", FilterType::Highpass},
                                           {"bandpass", FilterType::Bandpass},
                                           {"lowpass_1pole", FilterType::Lowpass1Pole},
                                           {"highpass_1pole", FilterType::Highpass1Pole}});
    f.cutoff = r.requiredNumber("cutoff", 10.0, kMaxFrequency);
    // Falls back to the cutoff read just above, so without "to" the start and end are equal and
    // the filter stays put. The two reads must keep this order.
    f.cutoffEnd = r.number("to", f.cutoff, 10.0, kMaxFrequency);
    f.sweepTime = r.number("time", 0.0, 0.0, kMaxSeconds);
    f.q = r.number("q", f.q, 0.1, 30.0);
    r.finish();
    return f;
}

// A missing key and an empty list both give no filters. The order of the list is kept.
std::vector<FilterSpec> readFilters(ObjectReader& r, const std::string& key) {
    std::vector<FilterSpec> filters;
    if (!r.has(key)) return filters;
    const json& list = requireArray(r, key);
    for (std::size_t i = 0; i < list.size(); ++i)
        filters.push_back(readFilter(list[i], indexed(r.pathOf(key), i)));
    return filters;
}

EchoSpec readEcho(const json& value, const std::string& path) {
    ObjectReader r(value, path);
    EchoSpec e;
    e.time = r.requiredNumber("time", 0.001, 2.0);
    // The limit stays below 1.0, the point at which the repeats of an echo no longer die away.
    e.feedback = r.number("feedback", 0.3, 0.0, 0.95);
    e.mix = r.number("mix", 0.3, 0.0, 1.0);
    e.tone = r.number("tone", e.tone, 50.0, kMaxFrequency);
    r.finish();
    return e;
}

// Accepts two forms and returns points of time and semitones for both: an array of [time,
// semitones] pairs, or an object with "time" and one target, which becomes a straight pair of
// points starting at 0 semitones. The frequency is needed just for a target in Hz.
std::vector<PitchPoint> readSweep(const json& value, const std::string& path,
                                  std::optional<double> frequency) {
    std::vector<PitchPoint> points;
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const json& p = value[i];
            const std::string at = indexed(path, i);
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                ObjectReader::fail(at, "expected [time, semitones], got " + ObjectReader::describe(p));
            const PitchPoint point{p[0].get<double>(), p[1].get<double>()};
            // Equal times are allowed, which lets a sweep jump: [0.1, 0] followed by [0.1, 12]
            // passes, while a step back to 0.05 fails.
            if (point.time < 0.0 || (!points.empty() && point.time < points.back().time))
                ObjectReader::fail(at, "times must start at 0 or later and never go back");
            if (std::abs(point.semitones) > 96.0) ObjectReader::fail(at, "more than 8 octaves away");
            points.push_back(point);
        }
        if (points.empty()) ObjectReader::fail(path, "needs at least one point");
        return points;
    }
    ObjectReader r(value, path);
    const double time = r.requiredNumber("time", 0.0, kMaxSeconds);
    double semitones = 0.0;
    // The two answers are equal when both fields are given or neither is, and both cases are
    // refused.
    if (r.has("to") == r.has("semitones"))
        ObjectReader::fail(path, "give exactly one of \"to\" or \"semitones\"");
    if (r.has("to")) {
        if (!frequency) ObjectReader::fail(r.pathOf("to"), "a target in Hz needs the voice's \"freq\"");
        // Turns the target into a distance from the voice's own frequency, 12 semitones to the
        // octave: from 400 Hz to 100 Hz is 12 * log2(0.25) = -24.
        semitones = 12.0 * std::log2(r.requiredNumber("to", 1.0, kMaxFrequency) / *frequency);
    } else {
        semitones = r.requiredNumber("semitones", -96.0, 96.0);
    }
    r.finish();
    return {{0.0, 0.0}, {time, semitones}};
}

// Reads one layer of an effect or one voice of an instrument. The kind decides whether a frequency
// and a duration are required and whether "start" exists.
VoiceSpec readVoice(const json& value, const std::string& path, SoundKind kind) {
    ObjectReader r(value, path);
    VoiceSpec v;
    v.wave = r.choice<Wave>("wave", {{"sine", Wave::Sine},
                                     {"square", Wave::Square},
                                     {"saw", Wave::Saw},
                                     {"triangle", Wave::Triangle},
                                     {"noise", Wave::Noise},
                                     {"stepped_noise", Wave::SteppedNoise}});
    v.frequency = r.optionalNumber("freq", 1.0, kMaxFrequency);
    // White noise has no pitch, so it may go without "freq"; stepped noise may not. Music voices
    // can leave it out whatever their wave.
    if (kind == SoundKind::Effect && !v.frequency && v.wave != Wave::Noise)
        ObjectReader::fail(r.pathOf("freq"), "missing (every pitched layer of an effect needs a frequency)");
    v.transpose = r.number("transpose", 0.0, -48.0, 48.0);
    v.detune = r.number("detune", 0.0, -1200.0, 1200.0);
    // Comes after "freq", since a sweep with "to" is converted relative to that frequency.
    if (r.has("sweep")) v.sweep = readSweep(r.raw("sweep"), r.pathOf("sweep"), v.frequency);
    if (r.has("vibrato")) v.vibrato = readModulation(r.raw("vibrato"), r.pathOf("vibrato"), 24.0);
    if (r.has("wobble")) v.wobble = readModulation(r.raw("wobble"), r.pathOf("wobble"), 24.0);
    if (r.has("tremolo")) v.tremolo = readModulation(r.raw("tremolo"), r.pathOf("tremolo"), 1.0);
    if (r.has("fm")) {
        // Gets a reader and a finish() of its own; the outer finish() sees just the key "fm" and
        // would miss a misspelt field inside it.
        ObjectReader fm(r.raw("fm"), r.pathOf("fm"));
        FmSpec spec;
        spec.ratio = fm.requiredNumber("ratio", 0.01, 32.0);
        spec.index = fm.requiredNumber("index", 0.0, 50.0);
        spec.decay = fm.number("decay", 0.0, 0.0, kMaxSeconds);
        fm.finish();
        v.fm = spec;
    }
    v.duty = r.number("duty", v.duty, 0.01, 0.99);
    if (r.has("envelope")) v.envelope = readEnvelope(r.raw("envelope"), r.pathOf("envelope"));
    v.drive = r.number("drive", 1.0, 1.0, 100.0);
    if (r.has("crush")) {
        ObjectReader crush(r.raw("crush"), r.pathOf("crush"));
        CrushSpec spec;
        // An empty "crush" object still yields a CrushSpec, with 16 bits and the full sample rate.
        spec.bits = crush.integer("bits", 16, 1, 16);
        spec.rate = crush.number("rate", kSampleRate, 100.0, kSampleRate);
        crush.finish();
        v.crush = spec;
    }
    v.filters = readFilters(r, "filters");
    v.gain = r.number("gain", 1.0, 0.0, 16.0);
    // An effect layer must state its length and may start late. For music the length is optional,
    // and "start" is left unread so that finish() refuses it.
    if (kind == SoundKind::Effect) {
        v.start = r.number("start", 0.0, 0.0, kMaxSeconds);
        v.duration = r.requiredNumber("duration", 0.001, kMaxSeconds);
    } else {
        v.duration = r.optionalNumber("duration", 0.001, kMaxSeconds);
    }
    r.finish();
    return v;
}

std::vector<VoiceSpec> readVoices(ObjectReader& r, const std::string& key, SoundKind kind) {
    if (!r.has(key)) ObjectReader::fail(r.pathOf(key), "missing (at least one voice is required)");
    const json& list = requireArray(r, key);
    if (list.empty()) ObjectReader::fail(r.pathOf(key), "needs at least one entry");
    std::vector<VoiceSpec> voices;
    for (std::size_t i = 0; i < list.size(); ++i)
        voices.push_back(readVoice(list[i], indexed(r.pathOf(key), i), kind));
    return voices;
}

// Does not call finish(): the reader is the root one, which parseDefinition shares and finishes
// after this returns. A new field read here needs nothing more.
EffectSpec readEffect(ObjectReader& r) {
    EffectSpec e;
    e.layers = readVoices(r, "layers", SoundKind::Effect);
    e.filters = readFilters(r, "filters");
    if (r.has("echo")) e.echo = readEcho(r.raw("echo"), r.pathOf("echo"));
    e.duration = r.optionalNumber("duration", 0.001, kMaxSeconds);
    e.fadeIn = r.number("fade_in", e.fadeIn, 0.0, 10.0);
    e.fadeOut = r.number("fade_out", e.fadeOut, 0.0, 10.0);
    return e;
}

// Lets long note lines be split over several strings. The space added after each piece keeps
// tokens apart: ["C4 -", "E4"] becomes "C4 - E4 ", not "C4 -E4".
std::string joinedNotes(const json& value, const std::string& path) {
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_array()) ObjectReader::fail(path, "expected a string or an array of strings");
    std::string all;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) ObjectReader::fail(indexed(path, i), "expected a string");
        all += value[i].get<std::string>() + " ";
    }
    return all;
}

// Like readEffect it works on the shared root reader and leaves finish() to parseDefinition.
MusicSpec readMusic(ObjectReader& r) {
    MusicSpec m;
    m.tempo = r.requiredNumber("tempo", 20.0, 400.0);
    m.stepsPerBeat = r.integer("steps_per_beat", 4, 1, 16);
    m.swing = r.number("swing", 0.0, 0.0, 0.5);

    // Name to position in m.instruments. nlohmann's json keeps object keys sorted, so the
    // positions follow the alphabet and not the order in the text.
    std::map<std::string, int> instrumentIndex;
    {
        // Checks that "instruments" is an object and builds the paths. It needs no finish(), as
        // the keys are names chosen freely by the author of the definition.
        ObjectReader list(r.raw("instruments"), r.pathOf("instruments"));
        for (const auto& [name, value] : r.raw("instruments").items()) {
            const std::string path = list.pathOf(name);
            list.raw(name);
            ObjectReader ir(value, path);
            Instrument instrument;
            instrument.name = name;
            instrument.voices = readVoices(ir, "voices", SoundKind::Music);
            instrument.gain = ir.number("gain", 1.0, 0.0, 16.0);
            instrument.pan = ir.number("pan", 0.0, -1.0, 1.0);
            instrument.spread = ir.number("spread", 0.0, 0.0, 0.05);
            // The pitch that an "x" in this instrument's patterns stands for. Without it the
            // default of Instrument applies.
            if (ir.has("note")) {
                try {
                    instrument.hitNote = parseNoteName(ir.string("note"));
                } catch (const std::invalid_argument& e) {
                    ObjectReader::fail(ir.pathOf("note"), e.what());
                }
            }
            if (ir.has("echo")) instrument.echo = readEcho(ir.raw("echo"), ir.pathOf("echo"));
            ir.finish();
            // Taken before the push, when the size equals the slot the instrument is about to
            // fill. Don't swap the two lines.
            instrumentIndex[name] = static_cast<int>(m.instruments.size());
            m.instruments.push_back(std::move(instrument));
        }
        if (m.instruments.empty())
            ObjectReader::fail(r.pathOf("instruments"), "needs at least one instrument");
    }

    std::map<std::string, int> patternIndex;
    {
        ObjectReader list(r.raw("patterns"), r.pathOf("patterns"));
        for (const auto& [name, value] : r.raw("patterns").items()) {
            const std::string path = list.pathOf(name);
            list.raw(name);
            ObjectReader pr(value, path);
            Pattern pattern;
            pattern.name = name;
            const std::string instrument = pr.string("instrument");
            const auto it = instrumentIndex.find(instrument);
            if (it == instrumentIndex.end())
                ObjectReader::fail(pr.pathOf("instrument"), "no instrument named \"" + instrument + "\"");
            pattern.instrument = it->second;
            if (!pr.has("notes")) ObjectReader::fail(pr.pathOf("notes"), "missing");
            const std::string notes = joinedNotes(pr.raw("notes"), pr.pathOf("notes"));
            try {
                // Needs the instrument's hitNote, which is why the pattern's instrument is
                // resolved before its notes are parsed.
                NoteSteps parsed = parseNotes(notes, m.instruments[it->second].hitNote);
                pattern.events = std::move(parsed.events);
                pattern.steps = parsed.steps;
            } catch (const std::invalid_argument& e) {
                ObjectReader::fail(pr.pathOf("notes"), e.what());
            }
            // Catches notes that are empty or hold nothing but bar lines. A pattern of rests such
            // as ". . ." has three steps and is accepted.
            if (pattern.steps == 0) ObjectReader::fail(pr.pathOf("notes"), "has no steps");
            pr.finish();
            patternIndex[name] = static_cast<int>(m.patterns.size());
            m.patterns.push_back(std::move(pattern));
        }
    }

    const json& song = requireArray(r, "song");
    if (song.empty()) ObjectReader::fail(r.pathOf("song"), "needs at least one section");
    for (std::size_t i = 0; i < song.size(); ++i) {
        ObjectReader sr(song[i], indexed(r.pathOf("song"), i));
        Section section;
        section.repeat = sr.integer("repeat", 1, 1, 1000);
        const json& play = requireArray(sr, "play");
        if (play.empty()) ObjectReader::fail(sr.pathOf("play"), "needs at least one pattern");
        for (std::size_t j = 0; j < play.size(); ++j) {
            const std::string path = indexed(sr.pathOf("play"), j);
            PatternUse use;
            std::string name;
            // A plain string is the short form of an object with just "pattern"; the transpose
            // then keeps the default of PatternUse.
            if (play[j].is_string()) {
                name = play[j].get<std::string>();
            } else {
                ObjectReader ur(play[j], path);
                name = ur.string("pattern");
                use.transpose = ur.number("transpose", 0.0, -48.0, 48.0);
                ur.finish();
            }
            const auto it = patternIndex.find(name);
            if (it == patternIndex.end()) ObjectReader::fail(path, "no pattern named \"" + name + "\"");
            use.pattern = it->second;
            section.play.push_back(use);
        }
        sr.finish();
        m.song.push_back(std::move(section));
    }
    return m;
}

} // namespace

// Gives the MIDI note number, with C4 = 60 and A4 = 69. Accepts a capital letter, an optional # or
// b, an optional minus sign and a single octave digit.
int parseNoteName(const std::string& name) {
    static const std::map<char, int> kLetters{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
    const auto bad = [&] {
        return std::invalid_argument("\"" + name + "\" is not a note (write C4, F#2, Bb3)");
    };
    if (name.empty() || !kLetters.count(name[0])) throw bad();
    int semitone = kLetters.at(name[0]);
    std::size_t i = 1;
    // The semitone may leave the range 0 to 11 and is not wrapped, so the result crosses the
    // octave correctly: Cb4 is 59, the same as B3, and B#4 is 72, the same as C5.
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
    bool negative = false;
    if (i < name.size() && name[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one character must be left. The length test comes first, so name[i] is not read past
    // the end for "C", and "C10" is refused.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') throw bad();
    const int octave = (negative ? -1 : 1) * (name[i] - '0');
    // The MIDI scale begins at octave -1, hence the + 1: C-1 is 0, and lower octaves come out
    // negative, C-2 as -12.
    return 12 * (octave + 1) + semitone;
}

// Splits the text at white space; every token but the bar line takes one step. In "C4 - | . x!"
// the note starts at step 0 and is held through step 1, step 2 rests, and an accented hit falls on
// step 3, four steps in total.
NoteSteps parseNotes(const std::string& notes, double hitNote) {
    constexpr double kNormal = 0.75;
    constexpr double kAccent = 1.0;
    NoteSteps parsed;
    std::vector<NoteEvent>& events = parsed.events;
    int& steps = parsed.steps;
    std::istringstream tokens(notes);
    std::string token;
    bool holding = false; // whether "-" may extend the last event
    while (tokens >> token) {
        // Skipped before anything is counted, and holding is left alone, so a note can be held
        // across a bar line.
        if (token == "|") continue;
        // Counts from 1 for the reader of the message, while event.step counts from 0.
        const std::string where = "step " + std::to_string(steps + 1) + " (\"" + token + "\"): ";
        if (token == ".") {
            holding = false;
        } else if (token == "-") {
            if (!holding) throw std::invalid_argument(where + "\"-\" holds a note, but no note is sounding");
            ++events.back().length;
        } else {
            NoteEvent event;
            event.step = steps;
            std::string body = token;
            event.velocity = kNormal;
            // A lone "!" keeps its mark and then fails as a note name, instead of leaving an empty
            // body.
            if (body.size() > 1 && body.back() == '!') {
                event.velocity = kAccent;
                body.pop_back();
            }
            if (body == "x" || body == "X") {
                // "X" and "x!" mean the same, a hit at velocity 1.0; "X!" is no louder.
                if (body == "X") event.velocity = kAccent;
                event.notes.push_back(hitNote);
            } else {
                std::size_t begin = 0;
                // Splits a chord such as C4+E4+G4 at the plus signs. With no plus left, find gives
                // npos and min turns that into the end of the body. The <= matters for "C4+": it
                // allows one more pass with an empty name, which parseNoteName refuses.
                while (begin <= body.size()) {
                    const std::size_t end = std::min(body.find('+', begin), body.size());
                    try {
                        event.notes.push_back(parseNoteName(body.substr(begin, end - begin)));
                    } catch (const std::invalid_argument& e) {
                        throw std::invalid_argument(where + e.what());
                    }
                    begin = end + 1;
                }
            }
            // A chord is a single event, so a following "-" lengthens its notes together.
            events.push_back(std::move(event));
            holding = true;
        }
        ++steps;
    }
    return parsed;
}

// Throws DefinitionError for bad JSON and for bad fields alike, with sourceName in front.
Definition parseDefinition(const std::string& text, const std::string& sourceName) {
    try {
        json root;
        try {
            // The last argument makes the parser skip comments, so definitions may contain them.
            root = json::parse(text, nullptr, true, true);
        } catch (const json::parse_error& e) {
            throw DefinitionError(std::string("not valid JSON: ") + e.what());
        }
        ObjectReader r(root, "");
        Definition d;
        // Read first because the default levels and the remaining fields depend on it.
        d.kind = r.choice<SoundKind>("kind", {{"effect", SoundKind::Effect}, {"music", SoundKind::Music}});
        const json* seed = r.has("seed") ? &r.raw("seed") : nullptr;
        if (seed) {
            // The parser stores a non-negative integer as unsigned, so -1 and 3.0 both fail here,
            // while the full 64-bit range is accepted.
            if (!seed->is_number_unsigned()) ObjectReader::fail("seed", "expected a whole number >= 0");
            d.seed = seed->get<std::uint64_t>();
        }
        const bool effect = d.kind == SoundKind::Effect;
        // The default peak level depends on whether a loudness is given: -1 dB for an effect and
        // -3 dB for music with it, -1.5 and -4 without. The -20 fallback is not reached, as the
        // key is known to exist.
        if (r.has("loudness")) {
            d.loudness = r.number("loudness", -20.0, -60.0, -3.0);
            d.peakDb = r.number("peak_db", effect ? -1.0 : -3.0, -40.0, 0.0);
        } else {
            d.peakDb = r.number("peak_db", effect ? -1.5 : -4.0, -40.0, 0.0);
        }
        d.drive = r.number("drive", 1.0, 1.0, 10.0);
        if (effect)
            d.effect = readEffect(r);
        else
            d.music = readMusic(r);
        // Runs after the branch, when the fields of the chosen kind have been read. A "tempo" in
        // an effect is therefore refused as unknown.
        r.finish();
        return d;
    } catch (const DefinitionError& e) {
        // Puts the source in front of the path, giving messages of the form "source:
        // layers[0].freq: missing ...". The JSON syntax error thrown above passes through here
        // too.
        throw DefinitionError(sourceName + ": " + e.what());
    }
}

} // namespace zs::synth
