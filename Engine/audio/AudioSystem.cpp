#include "AudioSystem.h"

#include "Audio.h"
#include "Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 32;
constexpr int kMusicChannel = 0; // reserved: effects never take it
constexpr int kEffectsGroup = 1;
constexpr size_t kLogLength = 512;

struct ClipEntry {
    std::string name;
    std::string path; // empty for the fixtures' stand-in clip
    Mix_Chunk* chunk = nullptr;
    bool loadFailed = false;
};

int MixVolume(float volume) {
    return int(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

} // namespace

class MixerAudio final : public AudioBackend {
  public:
    bool open = false;
    bool ownsSdlAudio = false;
    std::string dataDir;
    std::map<std::string, std::unique_ptr<ClipEntry>> clips;
    ClipEntry anyName{"", "", nullptr, false};
    // Which source started the latest sound on each channel (compared, never followed).
    std::array<const AudioSource*, kChannels> owners{};
    std::deque<AudioCall> log;

    const std::string& DataDir() const { return dataDir; }

    void Record(const char* op, const AudioSource& s, int channel) {
        log.push_back({op, s.clip.name, s.volume, s.loop, s.music, channel});
        while (log.size() > kLogLength) log.pop_front();
    }

    ClipEntry* Resolve(const std::string& name) {
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos)
            return nullptr;
        if (auto it = clips.find(name); it != clips.end()) return it->second.get();
        std::error_code ec;
        const fs::path folder = fs::path(DataDir()) / "Audio";
        if (!fs::is_directory(folder, ec)) return &anyName;
        const fs::path file = folder / (name + ".wav");
        if (!fs::is_regular_file(file, ec)) return nullptr;
        auto entry = std::make_unique<ClipEntry>();
        entry->name = name;
        entry->path = file.string();
        ClipEntry* raw = entry.get();
        clips[name] = std::move(entry);
        Load(*raw); // at scene load, so the first shot does not wait for the disk
        return raw;
    }

    Mix_Chunk* Load(ClipEntry& e) {
        if (e.chunk || e.loadFailed || !open || e.path.empty()) return e.chunk;
        e.chunk = Mix_LoadWAV(e.path.c_str());
        if (!e.chunk) {
            e.loadFailed = true;
            LogWarning("audio: cannot load " + e.path + ": " + Mix_GetError());
        }
        return e.chunk;
    }

    int FreeEffectChannel() {
        for (int ch = kMusicChannel + 1; ch < kChannels; ++ch)
            if (!Mix_Playing(ch)) return ch;
        // Every channel busy: the oldest effect gives way.
        return Mix_GroupOldest(kEffectsGroup);
    }

    void Play(AudioSource& source) override {
        // A looping source restarts on its own channel; a second start must not leave the first loop
        // orphaned.
        if (open && Owns(source) && (source.loop || source.music)) {
            Mix_HaltChannel(source.channel);
            owners[size_t(source.channel)] = nullptr;
        }
        source.channel = -1;
        int channel = -1;
        ClipEntry* known = Resolve(source.clip.name);
        Mix_Chunk* chunk = known && open ? Load(*known) : nullptr;
        if (chunk) {
            channel = source.music ? kMusicChannel : FreeEffectChannel();
            if (channel >= 0) {
                Mix_HaltChannel(channel);
                Mix_Volume(channel, MixVolume(source.volume));
                // Music always loops; effects loop when asked to.
                int loops = source.music || source.loop ? -1 : 0;
                channel = Mix_PlayChannel(channel, chunk, loops);
            }
            if (channel >= 0) {
                owners[size_t(channel)] = &source;
                source.channel = channel;
            }
        }
        Record("play", source, channel);
    }

    bool Owns(const AudioSource& source) const {
        return source.channel >= 0 && source.channel < kChannels && owners[size_t(source.channel)] == &source;
    }

    void Stop(AudioSource& source) override {
        int channel = -1;
        if (open && Owns(source)) {
            channel = source.channel;
            Mix_HaltChannel(channel);
            owners[size_t(channel)] = nullptr;
        }
        source.channel = -1;
        Record("stop", source, channel);
    }

    void VolumeChanged(AudioSource& source) override {
        int channel = -1;
        if (open && Owns(source)) {
            channel = source.channel;
            Mix_Volume(channel, MixVolume(source.volume));
        }
        Record("volume", source, channel);
    }

    // The clip entries stay (handles in components remain valid); only their sound data goes.
    void Close() {
        if (open) Mix_HaltChannel(-1);
        for (auto& [name, e] : clips) {
            if (e->chunk) Mix_FreeChunk(e->chunk);
            e->chunk = nullptr;
            e->loadFailed = false;
        }
        if (open) Mix_CloseAudio();
        owners.fill(nullptr);
        open = false;
        if (ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio = false;
    }
};

namespace {

bool InitSdlAudio(bool dummy) {
    if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// The dummy driver's thread sleeps one buffer at a time and closing waits for
// it: headless runs use a short buffer so that they end without a pause.
constexpr int kDeviceBufferFrames = 1024, kDummyBufferFrames = 128;

bool OpenMixer(bool dummy) {
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2,
                      dummy ? kDummyBufferFrames : kDeviceBufferFrames) != 0)
        return false;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannel + 1);
    Mix_GroupChannels(kMusicChannel + 1, kChannels - 1, kEffectsGroup);
    return true;
}

} // namespace

AudioSystem::AudioSystem() : mixer_(std::make_unique<MixerAudio>()) {}

AudioSystem::~AudioSystem() {
    Stop();
}

bool AudioSystem::Start(bool headless, const std::string& dataDir) {
    MixerAudio& m = *mixer_;
    m.Close();
    if (dataDir != m.dataDir) m.clips.clear(); // another data folder: other sounds under the same names
    m.dataDir = dataDir;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) m.ownsSdlAudio = InitSdlAudio(headless);
    bool ready = SDL_WasInit(SDL_INIT_AUDIO) && OpenMixer(headless);
    if (!ready && !headless) {
        // No sound device (a machine without one): play silently on the dummy driver.
        LogWarning(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        if (m.ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.ownsSdlAudio = !SDL_WasInit(SDL_INIT_AUDIO) && InitSdlAudio(true);
        ready = SDL_WasInit(SDL_INIT_AUDIO) && OpenMixer(true);
    }
    m.open = ready;
    if (!ready) LogWarning(std::string("audio: no mixer (") + SDL_GetError() + "), sounds are only counted");
    return ready;
}

void AudioSystem::Stop() {
    mixer_->Close();
}

bool AudioSystem::MixerOpen() const {
    return mixer_->open;
}

AudioBackend& AudioSystem::Backend() {
    return *mixer_;
}

const void* AudioSystem::ResolveClip(const std::string& name) {
    return mixer_->Resolve(name);
}

const std::deque<AudioCall>& AudioSystem::CallLog() const {
    return mixer_->log;
}

void AudioSystem::ClearCallLog() {
    mixer_->log.clear();
}

} // namespace eng
