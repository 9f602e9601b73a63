// The shipped sounds: every synthesised WAV reaches the data folder as Ogg Vorbis only, and the Ogg
// file, decoded by the mixer the game plays it with, is as long and as loud as the WAV it was made
// from (loudness by the synthesiser's own measure).
#include "Audio.h"
#include "AudioSystem.h"
#include "synth/Loudness.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct Decoded {
    std::vector<float> samples; // interleaved stereo
    double Seconds() const { return double(samples.size()) / kChannels / kRate; }
};

// What the mixer hands the sound card for this file: 16-bit stereo at 44100 Hz.
bool Decode(const fs::path& file, Decoded& out, std::string& error) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        error = Mix_GetError();
        return false;
    }
    const auto* pcm = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const size_t count = chunk->alen / sizeof(std::int16_t);
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) out.samples[i] = float(pcm[i]) / 32768.0f;
    Mix_FreeChunk(chunk);
    return true;
}

class SoundEncoding : public testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_TRUE(rate == kRate && format == AUDIO_S16SYS && channels == kChannels);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static std::vector<fs::path> Wavs() {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(ZS_SOUND_WAV_DIR))
            if (entry.path().extension() == ".wav") out.push_back(entry.path());
        return out;
    }
};

TEST_F(SoundEncoding, TheDataFolderShipsOggOnly) {
    const fs::path audio = fs::path(ZS_DATA_DIR) / "Audio";
    int oggs = 0;
    for (const auto& entry : fs::directory_iterator(audio)) {
        EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path();
        oggs += entry.path().extension() == ".ogg";
    }
    const std::vector<fs::path> wavs = Wavs();
    ASSERT_FALSE(wavs.empty());
    EXPECT_EQ(size_t(oggs), wavs.size());
}

TEST_F(SoundEncoding, EachOggIsAsLongAndAsLoudAsItsWav) {
    for (const fs::path& wav : Wavs()) {
        const std::string name = wav.stem().string();
        SCOPED_TRACE(name);
        const fs::path ogg = fs::path(ZS_DATA_DIR) / "Audio" / (name + ".ogg");
        Decoded original, encoded;
        std::string error;
        ASSERT_TRUE(Decode(wav, original, error)) << error;
        ASSERT_TRUE(Decode(ogg, encoded, error)) << error;
        EXPECT_NEAR(encoded.Seconds(), original.Seconds(), 0.02);
        const zs::synth::Loudness a = zs::synth::measureLoudness(original.samples, kChannels);
        const zs::synth::Loudness b = zs::synth::measureLoudness(encoded.samples, kChannels);
        // An effect is placed in the mix by its loudest moment, a music loop by its whole length.
        EXPECT_NEAR(b.momentaryMax, a.momentaryMax, 1.0);
        EXPECT_NEAR(b.integrated, a.integrated, 1.0);
        RecordProperty(name, std::to_string(b.integrated - a.integrated));
    }
}

TEST_F(SoundEncoding, TheEnginePlaysEachShippedSoundByName) {
    TearDown();
    {
        eng::AudioSystem audio;
        ASSERT_TRUE(audio.Start(true, ZS_DATA_DIR));
        for (const fs::path& wav : Wavs()) {
            const std::string name = wav.stem().string();
            SCOPED_TRACE(name);
            eng::AudioSource source;
            source.clip.name = name;
            source.music = name.rfind("music_", 0) == 0;
            source.PlayOn(&audio.Backend());
            EXPECT_GE(source.channel, 0); // -1: the mixer could not read the file
            source.Stop();
        }
    }
    SetUp();
}

} // namespace
