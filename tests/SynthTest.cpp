// The sound synthesiser's building blocks, and every sound the game ships, checked by numbers
// since nobody can listen in a test.

#include "synth/Definition.h"
#include "synth/Dsp.h"
#include "synth/Loudness.h"
#include "synth/Render.h"
#include "synth/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZS_AUDIO_DEFINITIONS
// The build can define another folder; otherwise the path is found relative to the test fixtures.
#define ZS_AUDIO_DEFINITIONS ZS_TEST_FIXTURES "/../../Assets/Audio"
#endif

namespace fs = std::filesystem;
using namespace zs::synth;

namespace {

// The first byte is the lowest: bytes 0x10 0x27 read with a count of 2 give 0x2710, which is
// 10000. `at` throws when a file is too short, so a truncated header fails the test instead of
// reading past the end.
std::uint32_t readLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
    return value;
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string, which is not valid JSON and so fails later in parsing.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A short effect with noise in it, so the seed matters.
const char* kSmallEffect = R"({
  "kind": "effect", "seed": 9,
  "layers": [
    {"wave": "noise", "duration": 0.1, "envelope": {"attack": 0.001, "decay": 0.05, "sustain": 0, "release": 0.04},
     "filters": [{"type": "lowpass", "cutoff": 3000, "to": 500}]},
    {"wave": "square", "freq": 300, "sweep": {"to": 100, "time": 0.08}, "duration": 0.1, "drive": 2,
     "crush": {"bits": 8, "rate": 11025}}
  ],
  "echo": {"time": 0.03, "feedback": 0.3, "mix": 0.3}
})";

// The filter is taken by value, so its memory is used up on this copy alone. The sine going in has
// amplitude 1, so 0 dB means it came through unchanged and negative values are the loss.
double sineLevelThrough(Filter filter, double frequency) {
    // Let the filter settle for half a second, then measure the peak over the next tenth.
    double peak = 0.0;
    const int settle = kSampleRate / 2;
    for (int i = 0; i < settle + kSampleRate / 10; ++i) {
        const double y = filter.process(std::sin(2.0 * kPi * frequency * i / kSampleRate));
        if (i >= settle) peak = std::max(peak, std::abs(y));
    }
    return gainToDecibels(peak);
}

// Samples are interleaved with the same value on every channel, so 1 second in stereo gives 88200
// values at 44100 Hz.
std::vector<float> sine(double amplitude, double seconds, int channels) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(seconds * kSampleRate); ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<float>(amplitude * std::sin(2.0 * kPi * 997.0 * i / kSampleRate)));
    return out;
}

// Counts changes of sign between neighbours in [from, to), with zero counted as positive. `to`
// must not exceed the length of `x`.
int zeroCrossings(const std::vector<double>& x, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (x[i - 1] < 0.0) != (x[i] < 0.0);
    return n;
}

} // namespace

TEST(Synth, SameDefinitionRendersToTheSameBytes) {
    const Definition d = parseDefinition(kSmallEffect, "small.json");
    // Each side renders afresh, so this fails if any random state carries over from one render to
    // the next.
    EXPECT_EQ(encodeWav(render(d)), encodeWav(render(d)));

    Definition reseeded = d;
    // The noise layer is the part that depends on the seed, so a different seed has to change the
    // bytes.
    reseeded.seed = 10;
    EXPECT_NE(encodeWav(render(d)), encodeWav(render(reseeded)));
}

TEST(Synth, WavHeaderDescribesTheSamples) {
    struct Case {
        int channels;
        std::size_t frames;
    };
    // Mono, stereo and an empty sound; the last must still give a complete 44-byte header with a
    // data size of zero.
    for (const Case c : {Case{1, 441}, Case{2, 1000}, Case{1, 0}}) {
        Audio audio;
        audio.channels = c.channels;
        audio.samples.assign(c.frames * c.channels, 0.25f);
        const std::vector<std::uint8_t> wav = encodeWav(audio);
        // Two bytes per sample: 1000 stereo frames make 4000 bytes of data and a file of 4044.
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(c.frames * c.channels * 2);
        SCOPED_TRACE("channels " + std::to_string(c.channels) + ", frames " + std::to_string(c.frames));
        // Stops the test here if the size is wrong, because the checks below read at fixed
        // offsets.
        ASSERT_EQ(wav.size(), 44u + dataBytes);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself,
        // hence 36 and not 44 plus the data.
        EXPECT_EQ(readLittleEndian(wav, 4, 4), 36u + dataBytes);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(readLittleEndian(wav, 16, 4), 16u);
        EXPECT_EQ(readLittleEndian(wav, 20, 2), 1u); // PCM
        EXPECT_EQ(readLittleEndian(wav, 22, 2), static_cast<std::uint32_t>(c.channels));
        EXPECT_EQ(readLittleEndian(wav, 24, 4), 44100u);
        // Bytes per second: 44100 frames, times the channels, times 2 bytes, so 88200 for mono and
        // 176400 for stereo.
        EXPECT_EQ(readLittleEndian(wav, 28, 4), 44100u * c.channels * 2);
        EXPECT_EQ(readLittleEndian(wav, 32, 2), static_cast<std::uint32_t>(c.channels * 2));
        EXPECT_EQ(readLittleEndian(wav, 34, 2), 16u);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(readLittleEndian(wav, 40, 4), dataBytes);
        if (c.frames > 0) {
            // With a full scale of 32767, 0.25 comes to 8191.75, so 8192 is the nearest whole
            // value. An empty sound has no sample to read here.
            EXPECT_EQ(static_cast<std::int16_t>(readLittleEndian(wav, 44, 2)), 8192);
        }
    }
}

TEST(Synth, WavSamplesSaturateInsteadOfWrapping) {
    Audio audio;
    // Values beyond full scale must land on the same numbers as full scale itself. Wrapped round
    // in 16 bits, 1.5 would come out negative, a loud crack instead of mild clipping. The negative
    // limit is -32767, which keeps both sides symmetric.
    audio.samples = {1.5f, -1.5f, 1.0f, -1.0f};
    const std::vector<std::uint8_t> wav = encodeWav(audio);
    EXPECT_EQ(static_cast<std::int16_t>(readLittleEndian(wav, 44, 2)), 32767);
    EXPECT_EQ(static_cast<std::int16_t>(readLittleEndian(wav, 46, 2)), -32767);
    EXPECT_EQ(static_cast<std::int16_t>(readLittleEndian(wav, 48, 2)), 32767);
    EXPECT_EQ(static_cast<std::int16_t>(readLittleEndian(wav, 50, 2)), -32767);
}

TEST(Synth, EnvelopeRisesDecaysHoldsAndReleases) {
    // Attack 0.1, decay 0.2, sustain level 0.5 and release 0.4, with the note held for 1 second,
    // so the release runs from 1.0 to 1.4.
    const Adsr e{0.1, 0.2, 0.5, 0.4};
    const double gate = 1.0;
    struct Point {
        double t;
        double level;
    };
    // The attack is a straight line, while decay and release follow a squared curve. Halfway
    // through the decay the level is 0.5 + 0.5 * 0.5 * 0.5 = 0.625 and not 0.75; halfway through
    // the release it is 0.5 * 0.25 = 0.125.
    for (const Point p :
         {Point{0.0, 0.0}, Point{0.05, 0.5}, Point{0.1, 1.0}, Point{0.2, 0.625}, Point{0.3, 0.5},
          Point{0.9, 0.5}, Point{1.2, 0.125}, Point{1.4, 0.0}, Point{2.0, 0.0}}) {
        EXPECT_NEAR(adsrLevel(e, gate, p.t), p.level, 1e-9) << "at t = " << p.t;
    }
}

TEST(Synth, EnvelopeReleasedEarlyFallsFromWhereItWas) {
    const Adsr e{0.2, 0.1, 0.5, 0.1};
    // Released halfway up the attack: the release starts at 0.5, not at the sustain level.
    EXPECT_NEAR(adsrLevel(e, 0.1, 0.1), 0.5, 1e-9);
    // Half of the 0.1 release has passed, so a quarter of the starting 0.5 is left: 0.125.
    EXPECT_NEAR(adsrLevel(e, 0.1, 0.15), 0.125, 1e-9);
    EXPECT_NEAR(adsrLevel(e, 0.1, 0.2), 0.0, 1e-9);
}

TEST(Synth, FiltersPassOneSideOfTheCutoffAndAttenuateTheOther) {
    struct Case {
        FilterType type;
        double frequency;
        double minDb;
        double maxDb;
    };
    // The test tones lie a factor of ten from this cutoff, or right on it for the band-pass. In
    // theory a two-pole slope loses about 40 dB over that distance and a one-pole slope about 20,
    // and the ranges leave room for the digital versions to differ a little.
    const double cutoff = 1000.0;
    for (const Case c : {
             Case{FilterType::Lowpass, 100.0, -0.5, 0.5},
             Case{FilterType::Lowpass, 10000.0, -60.0, -35.0}, // 12 dB per octave, 3.3 octaves up
             Case{FilterType::Highpass, 10000.0, -0.5, 0.5},
             Case{FilterType::Highpass, 100.0, -60.0, -35.0},
             Case{FilterType::Bandpass, 1000.0, -0.5, 0.5},
             Case{FilterType::Bandpass, 10000.0, -30.0, -15.0},
             Case{FilterType::Lowpass1Pole, 10000.0, -24.0, -16.0}, // 6 dB per octave
             Case{FilterType::Highpass1Pole, 100.0, -24.0, -16.0},
         }) {
        // A Q of 0.707 gives the two-pole low-pass and high-pass a flat pass band, so their
        // passing side can be held to within half a decibel.
        const double db = sineLevelThrough(Filter(c.type, cutoff, 0.707), c.frequency);
        EXPECT_GE(db, c.minDb) << "filter " << static_cast<int>(c.type) << " at " << c.frequency << " Hz";
        EXPECT_LE(db, c.maxDb) << "filter " << static_cast<int>(c.type) << " at " << c.frequency << " Hz";
    }
}

TEST(Synth, PitchSweepLandsOnItsTarget) {
    VoiceSpec v;
    v.wave = Wave::Sine;
    v.frequency = 1000.0;
    // Each point is a time and an offset in semitones. Falling by 12 semitones is one octave, so
    // 1000 Hz has to arrive at 500 Hz after 0.1 seconds and stay there.
    v.sweep = {{0.0, 0.0}, {0.1, -12.0}};
    v.duration = 0.3;
    // No attack, decay or release and a full sustain, so the envelope adds no shaping of its own.
    v.envelope = {0.0, 0.0, 1.0, 0.0};
    const std::vector<double> x = renderVoice(v, 0.0, 0.0, 1.0, 1);
    const std::size_t tenth = kSampleRate / 10;
    // Two zero crossings per cycle: a steady 500 Hz gives 100 in a tenth of a second.
    EXPECT_NEAR(zeroCrossings(x, 2 * tenth, 3 * tenth), 100, 2);
    // A hundredth of a second at 1000 Hz holds about 20 crossings and at 500 Hz about 10. More
    // than 16 therefore means the pitch is still near the top and did not jump straight to the
    // target.
    EXPECT_GT(zeroCrossings(x, 0, kSampleRate / 100), 2 * 8); // still near 1000 Hz at the start
}

TEST(Synth, NotesParseIntoEventsWithLengthsAndAccents) {
    // A dash lengthens the note before it, a dot is a rest, the bar line takes no step, and a plus
    // joins notes into a chord. An exclamation mark or a capital X accents. The plain x plays the
    // default note given as the second argument, here 60.
    const NoteSteps parsed = parseNotes("A2 - . | C3+E3! x X -", 60);
    const std::vector<NoteEvent>& events = parsed.events;
    // Seven steps but four events, since the rest and the two dashes use up steps without starting
    // a note.
    EXPECT_EQ(parsed.steps, 7);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].step, 0);
    EXPECT_EQ(events[0].length, 2);
    EXPECT_EQ(events[0].notes, std::vector<double>{45});
    EXPECT_EQ(events[1].step, 3);
    // The chord is one event with two notes, C3 = 48 and E3 = 52, so its accent applies to both.
    EXPECT_EQ(events[1].notes, (std::vector<double>{48, 52}));
    EXPECT_GT(events[1].velocity, events[2].velocity);
    EXPECT_EQ(events[2].notes, std::vector<double>{60});
    EXPECT_EQ(events[3].length, 2);
    EXPECT_EQ(events[3].velocity, events[1].velocity);

    // The number is 12 * (octave + 1) plus the semitones above C: F#2 is 36 + 6 = 42, Bb1 is 24 +
    // 10 = 34, and C-1 is 0.
    EXPECT_EQ(parseNoteName("C4"), 60);
    EXPECT_EQ(parseNoteName("F#2"), 42);
    EXPECT_EQ(parseNoteName("Bb1"), 34);
    EXPECT_EQ(parseNoteName("C-1"), 0);
    // A letter outside A to G, a missing octave, a lower-case letter, a two-digit octave and an
    // empty name are all refused rather than read as some nearby note.
    for (const char* bad : {"H2", "C", "C#", "c4", "C44", ""})
        EXPECT_THROW(parseNoteName(bad), std::invalid_argument) << bad;
    // A dash right after a rest has no sounding note to lengthen, so it is an error.
    EXPECT_THROW(parseNotes(". - A2", 60), std::invalid_argument);
}

TEST(Synth, BadDefinitionsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // Each definition has one mistake, and the message must give the path to it, with list
    // positions counted from 0. Steps in a pattern count from 1, so Q2 in "A2 Q2" is step 2. The
    // misspelt "relase" shows that unknown fields are refused, since ignoring them would hide a
    // typing error.
    const Case cases[] = {
        {R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 100, "duration": 0.1,
             "envelope": {"attack": -1}}]})",
         "layers[0].envelope.attack"},
        {R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 100, "duration": 0.1, "relase": 1}]})",
         "layers[0].relase: unknown field"},
        {R"({"kind": "effect", "layers": [{"wave": "sine", "duration": 0.1}]})", "layers[0].freq"},
        {R"({"kind": "effect", "layers": [{"wave": "pulse", "freq": 100, "duration": 0.1}]})",
         "layers[0].wave"},
        {R"({"kind": "effect", "layers": [{"wave": "noise", "duration": 0.1,
             "filters": [{"type": "lowpass", "cutoff": "high"}]}]})",
         "layers[0].filters[0].cutoff"},
        {R"({"kind": "effect", "layers": []})", "layers"},
        {R"({"kind": "jingle"})", "kind"},
        {R"({"kind": "effect", "layers": [}])", "not valid JSON"},
        {R"({"kind": "music", "tempo": 100, "instruments": {"bass": {"voices": [{"wave": "saw"}]}},
             "patterns": {"a": {"instrument": "drums", "notes": "x"}}, "song": [{"play": ["a"]}]})",
         "patterns.a.instrument"},
        {R"({"kind": "music", "tempo": 100, "instruments": {"bass": {"voices": [{"wave": "saw"}]}},
             "patterns": {"a": {"instrument": "bass", "notes": "A2 Q2"}}, "song": [{"play": ["a"]}]})",
         "patterns.a.notes: step 2"},
        {R"({"kind": "music", "tempo": 100, "instruments": {"bass": {"voices": [{"wave": "saw"}]}},
             "patterns": {"a": {"instrument": "bass", "notes": "A2"}}, "song": [{"play": ["b"]}]})",
         "song[0].play[0]"},
    };
    for (const Case& c : cases) {
        try {
            parseDefinition(c.text, "Audio/broken.json");
            // Reached when parsing returns normally, which is a failure here. An exception of
            // another type is not caught below and fails the test too.
            ADD_FAILURE() << "accepted a definition with a bad " << c.field;
        } catch (const DefinitionError& e) {
            const std::string message = e.what();
            // A result of 0 means the message begins with the file name, so whoever edits many
            // definitions sees at once which one is wrong.
            EXPECT_EQ(message.rfind("Audio/broken.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
        }
    }
}

TEST(Synth, SilentDefinitionIsRefused) {
    const Definition d = parseDefinition(
        R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 100, "duration": 0.1, "gain": 0}]})",
        "quiet.json");
    // The definition parses without complaint because a gain of 0 is a legal value; the silence
    // shows up when it is rendered.
    EXPECT_THROW(render(d), DefinitionError);
}

TEST(Synth, MusicTailsWrapRoundSoTheLoopIsSeamless) {
    // One note on the last step: its release has to come back in at the start of the loop.
    const Definition d = parseDefinition(R"({
      "kind": "music", "tempo": 120, "steps_per_beat": 4,
      "instruments": {"pad": {"voices": [{"wave": "sine", "envelope": {"attack": 0.01, "release": 0.5}}]}},
      "patterns": {"p": {"instrument": "pad", "notes": ". . . . . . . A3"}},
      "song": [{"play": ["p"]}]
    })",
                                         "loop.json");
    const Audio audio = render(d);
    ASSERT_EQ(audio.channels, 2);
    // At 120 beats a minute a beat lasts 0.5 seconds and a step 0.125, so eight steps make one
    // second. The length must not grow with the release, which starts near the end and runs beyond
    // it.
    ASSERT_EQ(audio.frames(), static_cast<std::size_t>(kSampleRate)); // 8 sixteenths at 120 BPM
    // Sums the left channel over the first tenth of a second. The pattern has rests there, so any
    // energy found must be the tail of the last note.
    double startEnergy = 0.0;
    for (std::size_t i = 0; i < kSampleRate / 10; ++i)
        startEnergy += audio.samples[2 * i] * audio.samples[2 * i];
    EXPECT_GT(std::sqrt(startEnergy / (kSampleRate / 10)), 0.05) << "the tail did not wrap round";
    // A 220 Hz sine at this level moves at most about 0.02 per sample.
    const double seamJump = std::abs(audio.samples[0] - audio.samples[audio.samples.size() - 2]);
    EXPECT_LT(seamJump, 0.03);
}

TEST(Synth, LoudnessOfATestToneMatchesTheBroadcastReference) {
    // A full-scale 997 Hz tone on one speaker reads -3.01 LUFS; on both, 3 dB more.
    EXPECT_NEAR(measureLoudness(sine(1.0, 1.0, 2), 2).integrated, 0.0, 0.1);
    // An amplitude of 0.1 is 20 dB below full scale, so the reading must fall by exactly that
    // much.
    EXPECT_NEAR(measureLoudness(sine(0.1, 1.0, 2), 2).integrated, -20.0, 0.1);
    // Effects are mono and play on both speakers, so they read like the stereo tone.
    EXPECT_NEAR(measureLoudness(sine(0.1, 1.0, 1), 1).integrated, -20.0, 0.1);
    // For a steady tone the loudest 400 ms window and the whole-sound average agree.
    EXPECT_NEAR(measureLoudness(sine(0.1, 1.0, 1), 1).momentaryMax, -20.0, 0.1);
    // A tenth of a second counts as a quarter of the 400 ms window: 6 dB less.
    EXPECT_NEAR(measureLoudness(sine(0.1, 0.1, 1), 1).momentaryMax, -26.0, 0.2);
    // Bass the ear hardly hears weighs less than the same level in the presence range.
    std::vector<float> rumble;
    for (int i = 0; i < kSampleRate; ++i)
        rumble.push_back(static_cast<float>(0.1 * std::sin(2.0 * kPi * 30.0 * i / kSampleRate)));
    // Without weighting, this level would read -20 like the tones above. Being below -21 shows
    // that the low frequency was counted for less.
    EXPECT_LT(measureLoudness(rumble, 1).integrated, -21.0);
}

TEST(Synth, LoudnessTargetSetsTheLevelUnderThePeakCeiling) {
    struct Case {
        const char* loudness;
        double expectedLufs;
        bool heldByCeiling;
    };
    // The small effect is all transients: a loud target would push its peak past -1 dBFS.
    for (const Case& c : {Case{"-24", -24.0, false}, Case{"-4", 0.0, true}}) {
        SCOPED_TRACE(c.loudness);
        std::string text = kSmallEffect;
        // Replacing zero characters inserts the loudness field in front of "seed", which keeps the
        // text valid JSON.
        text.replace(text.find("\"seed\""), 0, std::string("\"loudness\": ") + c.loudness + ", ");
        const Audio audio = render(parseDefinition(text, "target.json"));
        const Levels l = measure(audio);
        if (c.heldByCeiling) {
            // The gain stops where the peak reaches -1 dBFS, so here the peak is exact and the
            // loudness gives way. It must miss the target of -4 by more than half a decibel, or
            // the ceiling was not what held it.
            EXPECT_NEAR(gainToDecibels(l.peak), -1.0, 0.01);
            EXPECT_LT(l.momentaryLufs, -4.5);
        } else {
            EXPECT_NEAR(l.momentaryLufs, c.expectedLufs, 0.05);
            // In the quiet case the ceiling must play no part: the loudness is met and the peak
            // stays below it.
            EXPECT_LT(gainToDecibels(l.peak), -1.0);
        }
    }
}

// Every sound the scenes ask for, by file name.
TEST(GameSounds, EverySoundTheGameUsesIsDefined) {
    const std::set<std::string> expected = {
        "shot_pistol_1", "shot_pistol_2",  "shot_pistol_3",  "shot_rifle",
        "grenade_throw", "barrel_roll",    "explosion",      "bullet_impact",
        "melee_swing",   "melee_hit",      "player_hurt",    "player_hurt_heavy",
        "player_death",  "zombie_groan_1", "zombie_groan_2", "zombie_groan_3",
        "zombie_bite",   "zombie_hit",     "zombie_death",   "zombie_shot",
        "pickup_1",      "pickup_2",       "pickup_3",       "pickup_4",
        "pickup_5",      "pickup_ammo",    "pickup_health",  "coin",
        "speed_up",      "ui_click",       "ui_back",        "ui_buy",
        "ui_denied",     "zone_captured",  "victory",        "defeat",
        "ad_reward",     "music_menu",     "music_game"};
    // The comparison goes one way. A missing name fails, while an additional definition in the
    // folder is accepted here and is still rendered by the next test.
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(ZS_AUDIO_DEFINITIONS))
        if (entry.path().extension() == ".json") found.insert(entry.path().stem().string());
    for (const std::string& name : expected) EXPECT_TRUE(found.count(name)) << name << ".json is missing";
}

TEST(GameSounds, EveryDefinitionRendersCleanly) {
    int checked = 0;
    // Filled in as the sounds are checked, so that they can be compared with each other once the
    // loop is over.
    std::map<std::string, double> loudnessOf;
    for (const auto& entry : fs::directory_iterator(ZS_AUDIO_DEFINITIONS)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        Definition d;
        // The definition is declared outside the macro so that it can be used afterwards. A
        // failure here ends the whole test, not just this sound.
        ASSERT_NO_THROW(d = parseDefinition(readText(entry.path()), entry.path().string()));
        const Audio audio = render(d);
        const Levels l = measure(audio);
        const double seconds = static_cast<double>(audio.frames()) / audio.sampleRate;
        ++checked;

        EXPECT_TRUE(l.finite);
        EXPECT_LT(l.peak, 1.0) << "clips";
        // The mix is set by loudness, so a sound with sharp peaks is not quieter than it seems.
        ASSERT_TRUE(d.loudness) << "names no loudness";
        // An effect is too short for an average to mean much, so its loudest moment counts, while
        // music is judged over its whole length.
        const double loudness = d.kind == SoundKind::Effect ? l.momentaryLufs : l.integratedLufs;
        // When the peak ceiling limits the gain, the result falls short of the requested loudness.
        // This check turns that into a failure, so the definition has to be softened or its target
        // lowered.
        EXPECT_NEAR(loudness, *d.loudness, 0.1) << "held down by its peak ceiling";
        // The render aims for a ceiling of -1 dBFS, and the extra 0.05 dB allows for rounding.
        EXPECT_LE(gainToDecibels(l.peak), -0.95) << "no headroom left for the mixer";
        loudnessOf[name] = loudness;
        // A constant offset wastes headroom and can click when a sound starts or stops.
        EXPECT_LT(std::abs(l.dcOffset), 0.01);
        EXPECT_GT(l.rms, decibelsToGain(-40.0)) << "nearly silent";
        if (d.kind == SoundKind::Effect) {
            EXPECT_EQ(audio.channels, 1);
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 1.5);
            EXPECT_LT(l.edge, 1e-3) << "starts or ends with a click";
        } else {
            EXPECT_EQ(audio.channels, 2);
            EXPECT_GE(seconds, 30.0);
            EXPECT_LE(seconds, 60.0);
            EXPECT_LE(gainToDecibels(l.peak), -3.0) << "music sits below the effects";
            // The loop point: the jump from the last frame to the first is no bigger than most of
            // the music's own sample-to-sample steps, and playback starts near silence.
            for (int c = 0; c < 2; ++c) {
                // Done for each channel separately: samples are interleaved, so index 2 * i + c is
                // frame i of channel c.
                std::vector<double> steps;
                for (std::size_t i = 1; i < audio.frames(); ++i)
                    steps.push_back(std::abs(audio.samples[2 * i + c] - audio.samples[2 * (i - 1) + c]));
                // Puts the value at the 90 percent position in place without sorting the rest,
                // which matters with over a million steps per channel. Out of 100 steps, about 90
                // are no larger than this one, so a jump within it is lost among the music's own
                // movement.
                std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
                const double ordinaryStep = steps[steps.size() * 9 / 10];
                const double seamJump =
                    std::abs(audio.samples[c] - audio.samples[audio.samples.size() - 2 + c]);
                EXPECT_LE(seamJump, ordinaryStep) << "channel " << c;
            }
            EXPECT_LT(l.edge, 0.02) << "first playback starts with a click";
        }
    }
    // An empty folder would skip the loop and let every check pass without looking at a single
    // sound.
    EXPECT_GT(checked, 0) << "no definitions found in " << ZS_AUDIO_DEFINITIONS;

    // How the match sits together: the pistol is the sound heard most; the groans of a crowd and
    // the music stay under it, so they never bury the player's own shots and hits.
    if (HasFailure()) return;
    // `at` throws for a name that was not rendered, so a missing sound cannot slip through as a
    // loudness of 0. The margin of 3 dB on either side is about half or twice the power.
    const double shot = loudnessOf.at("shot_pistol_1");
    for (const char* quieter :
         {"zombie_groan_1", "zombie_groan_2", "zombie_groan_3", "bullet_impact", "music_game"})
        EXPECT_LE(loudnessOf.at(quieter), shot - 3.0) << quieter;
    for (const char* louder : {"explosion", "player_hurt_heavy", "player_death", "victory", "defeat"})
        EXPECT_GE(loudnessOf.at(louder), shot + 3.0) << louder;
}
