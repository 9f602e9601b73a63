// Sound: volume clamping, play counts, clip look-up and the mixer back end on SDL's dummy driver.
#include "Audio.h"
#include "AudioSystem.h"
#include "FieldJson.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"

#include <SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::AudioSource;

// A silent mono 16-bit WAV of `seconds`.
void WriteWav(const fs::path& path, float seconds) {
    // The cast drops any fraction of a sample. For 5 seconds this gives 110250 samples and 220500
    // bytes.
    const uint32_t rate = 22050, samples = uint32_t(seconds * rate), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write a value's bytes as they lie in memory, which on a little-endian machine
    // is the byte order that RIFF asks for.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, and then come the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The length of the format body, which must match the six fields below: 2 + 2 + 4 + 4 + 2 + 2
    // bytes.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    out.write(silence.data(), std::streamsize(silence.size()));
}

// A data folder with an Audio folder holding a few clips.
struct AudioData {
    fs::path dir;
    AudioData() {
        // The process id keeps test programs that run side by side apart. Tests within one process
        // share the path, so each fixture has to remove the folder before the next one fills it.
        dir = fs::path(testing::TempDir()) / ("zs_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Audio");
        WriteWav(dir / "Audio" / "shot.wav", 5);
        WriteWav(dir / "Audio" / "music_menu.wav", 5);
    }
    ~AudioData() {
        // With an error code remove_all reports a file system failure without throwing, since an
        // exception that left the destructor would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A scene whose sources play through `audio`.
struct SoundWorld {
    // Only the back end's address is handed over. The fixture owns the audio system and outlives a
    // world that is local to a test body.
    explicit SoundWorld(eng::AudioSystem& audio) { services.Provide<eng::AudioBackend>(&audio.Backend()); }
    eng::Services services;
    // Declared after the services so that it is destroyed before them, because the scene is loaded
    // with them.
    std::unique_ptr<eng::Scene> scene;
    std::string error;
    // Returns false and leaves the reason in `error` when the text does not load; creation runs
    // only on a scene that exists.
    bool Load(const std::string& text) {
        scene = eng::LoadSceneText(text, "audio.json", ".", services, error);
        if (scene) scene->RunCreation();
        return scene != nullptr;
    }
    ~SoundWorld() {
        if (scene) scene->Unload();
    }
    // Call this only after a successful Load and with the name of an object that carries an
    // AudioSource, since neither look-up is checked for null.
    AudioSource& Source(const std::string& name) {
        return *scene->FindByName(name)->GetComponent<AudioSource>();
    }
};

// Three sources share one clip, so what the tests see differ between them comes from the volume,
// loop and music fields.
const char* kSources = R"({"objects": [
  {"name": "Gun", "components": [{"type": "AudioSource", "clip": "shot", "volume": 0.5}]},
  {"name": "Pickup", "components": [{"type": "AudioSource", "clip": "shot"}]},
  {"name": "Engine", "components": [{"type": "AudioSource", "clip": "shot", "loop": true}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "music_menu", "music": true, "volume": 0.8}]}
]})";

// Each test opens and closes the mixer itself, so nothing leaks into the other tests.
class Audio : public testing::Test {
  protected:
    void SetUp() override {
        audio.ClearCallLog();
        mixer = audio.Start(true, data.dir.string());
    }
    void TearDown() override {
        audio.Stop();
        audio.ClearCallLog();
    }
    // The comparison adds 1 for a matching entry and 0 for another, so an empty log counts 0.
    int CountOf(const std::string& op) const {
        int n = 0;
        for (const auto& c : audio.CallLog()) n += c.op == op;
        return n;
    }
    // Declared before the audio system, so the folder exists before SetUp starts the audio on it
    // and is removed only after the audio system is gone.
    AudioData data;
    eng::AudioSystem audio;
    bool mixer = false;
};

TEST_F(Audio, VolumeIsClampedThroughSetAndThroughSetVolume) {
    // Expected values are compared exactly, so even the tiny negative -3.7e-8 has to become a true
    // 0.
    const struct {
        double written;
        float expected;
    } cases[] = {{1.5, 1}, {-3.7e-8, 0}, {0.25, 0.25f}, {1, 1}, {0, 0}, {-2, 0}};
    SoundWorld w(audio);
    ASSERT_TRUE(w.Load(kSources)) << w.error;
    AudioSource& gun = w.Source("Gun");
    // ApplyFields takes a finder for fields that refer to objects. A volume is a plain number, so
    // this one can find nothing.
    eng::RefFinder noRefs = [](const std::string&, bool, std::string&) -> eng::GameObject* {
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        std::string why;
        ASSERT_TRUE(eng::ApplyFields(gun, {{"volume", c.written}}, noRefs, why, false, "")) << why;
        EXPECT_EQ(gun.volume, c.expected);
        // Moves the volume away from the value ApplyFields left, so that a SetVolume that did
        // nothing could not pass the next check.
        gun.SetVolume(0.5f);
        gun.SetVolume(float(c.written));
        EXPECT_EQ(gun.Volume(), c.expected);
    }
    // NaN compares false with both bounds, so a clamp made of plain comparisons could let it
    // through; it has to end as silence.
    gun.SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gun.Volume(), 0);
}

TEST_F(Audio, VolumeInSceneDataIsClampedAtLoad) {
    SoundWorld w(audio);
    ASSERT_TRUE(
        w.Load(R"({"objects": [{"name": "Loud", "components": [{"type": "AudioSource", "volume": 7}]}]})"))
        << w.error;
    EXPECT_EQ(w.Source("Loud").volume, 1);
}

TEST_F(Audio, EveryPlayIsCountedAndLogged) {
    SoundWorld w(audio);
    ASSERT_TRUE(w.Load(kSources)) << w.error;
    AudioSource& gun = w.Source("Gun");
    for (int i = 0; i < 3; ++i) gun.Play();
    EXPECT_EQ(gun.plays, 3);
    // Stops the test when plays are missing, so the log is known to have a last entry before it is
    // read. The mixer is not needed: plays are logged without one too.
    ASSERT_EQ(CountOf("play"), 3);
    const eng::AudioCall& last = audio.CallLog().back();
    EXPECT_EQ(last.clip, "shot");
    EXPECT_FLOAT_EQ(last.volume, 0.5f);
    EXPECT_FALSE(last.loop);
}

TEST_F(Audio, ClipNamesResolveOnlyToSoundsThatExist) {
    // Checked first because two null results would also pass the equality below.
    EXPECT_NE(audio.ResolveClip("shot"), nullptr);
    EXPECT_EQ(audio.ResolveClip("shot"), audio.ResolveClip("shot"));
    EXPECT_NE(audio.ResolveClip("shot"), audio.ResolveClip("music_menu"));
    // The path forms and "shot.wav" are refused although that file exists: a clip is named by its
    // bare file name without the extension.
    for (const char* bad : {"no_such_sound", "", "../Audio/shot", "Audio/shot", "shot.wav"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(audio.ResolveClip(bad), nullptr);
    }
}

TEST_F(Audio, DataFolderWithoutSoundsAcceptsEveryName) {
    // SetUp has already started the audio on the folder with clips, so it is stopped before it
    // starts again on the bare one.
    audio.Stop();
    const fs::path bare = data.dir / "bare";
    fs::create_directories(bare);
    audio.Start(true, bare.string());
    EXPECT_NE(audio.ResolveClip("anything"), nullptr);
}

TEST_F(Audio, EffectsTakeFreeChannelsAndMusicItsOwn) {
    if (!mixer) GTEST_SKIP() << "no mixer on this machine, even with the dummy driver";
    SoundWorld w(audio);
    ASSERT_TRUE(w.Load(kSources)) << w.error;
    AudioSource& gun = w.Source("Gun");
    AudioSource& pickup = w.Source("Pickup");
    AudioSource& music = w.Source("Music");
    gun.Play();
    pickup.Play();
    music.Play();
    // Channel 0 is the one music reports below, so an effect has to get a number above it.
    EXPECT_GT(gun.channel, 0);
    EXPECT_GT(pickup.channel, 0);
    EXPECT_NE(gun.channel, pickup.channel);
    EXPECT_EQ(music.channel, 0);
    // A volume of -1 asks the mixer without changing anything. Its scale ends at 128, so 0.5 reads
    // as 64, and the 0.8 of the music, 102.4, is cut to 102.
    EXPECT_EQ(Mix_Volume(gun.channel, -1), 64);
    EXPECT_EQ(Mix_VolumeMusic(-1), 102); // music streams from its file on the mixer's music stream
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    gun.SetVolume(0.25f);
    EXPECT_EQ(Mix_Volume(gun.channel, -1), 32);
    EXPECT_EQ(audio.CallLog().back().op, "volume");
    EXPECT_EQ(audio.CallLog().back().channel, gun.channel);

    // Copied because Stop resets the source's channel to -1, and Mix_Playing(-1) would count all
    // playing channels, the pickup's included.
    const int channel = gun.channel;
    gun.Stop();
    EXPECT_EQ(Mix_Playing(channel), 0);
    EXPECT_EQ(gun.channel, -1);
    EXPECT_EQ(Mix_Playing(pickup.channel), 1);
}

TEST_F(Audio, EffectOutlivesItsObjectButLoopsAndMusicStopWithTheirs) {
    if (!mixer) GTEST_SKIP() << "no mixer on this machine, even with the dummy driver";
    SoundWorld w(audio);
    ASSERT_TRUE(w.Load(kSources)) << w.error;
    AudioSource& pickup = w.Source("Pickup");
    AudioSource& engine = w.Source("Engine");
    AudioSource& music = w.Source("Music");
    pickup.Play();
    engine.Play();
    music.Play();
    // Copied while the sources exist: the references to the pickup and the engine must not be used
    // once their objects are destroyed.
    const int pickupChannel = pickup.channel, engineChannel = engine.channel;
    ASSERT_GT(pickupChannel, 0);
    ASSERT_GT(engineChannel, 0);
    w.scene->Destroy(w.scene->FindByName("Pickup"));
    w.scene->Destroy(w.scene->FindByName("Engine"));
    w.scene->FindByName("Music")->SetActive(false);
    w.scene->Frame(1 / 120.0f);
    EXPECT_EQ(Mix_Playing(pickupChannel), 1); // the pickup's jingle plays to its end
    EXPECT_EQ(Mix_Playing(engineChannel), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // The two stops are those of the engine loop and the music; the pickup's one-shot clip must
    // not log one.
    EXPECT_EQ(CountOf("stop"), 2);
}

TEST_F(Audio, StopAfterTheChannelWentToAnotherSourceLeavesThatSoundAlone) {
    if (!mixer) GTEST_SKIP() << "no mixer on this machine, even with the dummy driver";
    SoundWorld w(audio);
    ASSERT_TRUE(w.Load(kSources)) << w.error;
    AudioSource& gun = w.Source("Gun");
    AudioSource& pickup = w.Source("Pickup");
    gun.Play();
    const int channel = gun.channel;
    // Halting through the mixer bypasses the source, so the gun still holds the number of a
    // channel that is now free.
    Mix_HaltChannel(channel); // the shot ended
    pickup.Play();
    // The case only arises if the mixer hands out the same channel again; otherwise the last check
    // would prove nothing.
    ASSERT_EQ(pickup.channel, channel);
    gun.Stop();
    EXPECT_EQ(Mix_Playing(channel), 1);
}

// The clips a scene names are decoded once its frames run, so a shot then
// plays from memory (here: with its file gone); a clip that only a scene
// unloaded since named is not decoded for nothing.
TEST_F(Audio, ClipsASceneNamesAreDecodedInItsFramesNotForAGoneScene) {
    if (!mixer) GTEST_SKIP() << "no mixer on this machine, even with the dummy driver";
    WriteWav(data.dir / "Audio" / "groan.wav", 1);
    ASSERT_NE(audio.ResolveClip("shot"), nullptr); // the match names both
    ASSERT_NE(audio.ResolveClip("groan"), nullptr);
    // Names looked up before this call count as those of the scene just loaded. Here they are
    // "shot" and "groan", next only "music_menu", and last only "shot".
    audio.SceneLoaded();
    for (int frame = 0; frame < 2; ++frame) audio.Frame();
    ASSERT_NE(audio.ResolveClip("music_menu"), nullptr); // the menu comes back and names only its music
    audio.SceneLoaded();
    ASSERT_NE(audio.ResolveClip("shot"), nullptr); // a match again: shot, and no groan
    audio.SceneLoaded();
    for (int frame = 0; frame < 3; ++frame) audio.Frame();
    fs::rename(data.dir / "Audio" / "shot.wav", data.dir / "Audio" / "shot.kept");
    // Plays a clip straight on the back end and returns the channel it got, negative if it did not
    // play. The channel is read before Stop clears it.
    auto play = [this](const char* name) {
        AudioSource source;
        source.clip.name = name;
        source.PlayOn(&audio.Backend());
        const int channel = source.channel;
        source.Stop();
        return channel;
    };
    EXPECT_GE(play("shot"), 0);
    // "groan" was last named two scenes ago, so with its file gone no decoded copy may be left to
    // play.
    fs::remove(data.dir / "Audio" / "groan.wav");
    EXPECT_LT(play("groan"), 0);
    fs::rename(data.dir / "Audio" / "shot.kept", data.dir / "Audio" / "shot.wav");
}

// Uses no fixture, so the source belongs to no object and no audio is started; Play must still
// count, and Stop must leave the count as it is.
TEST(AudioWithoutMixer, SourcesStillCountWhenNoBackEndIsInstalled) {
    AudioSource source;
    source.clip.name = "shot";
    source.Play();
    source.Play();
    source.Stop();
    EXPECT_EQ(source.plays, 2);
}

} // namespace
