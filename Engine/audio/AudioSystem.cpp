#include "AudioSystem.h"

#include "Audio.h"
#include "DataFile.h"
#include "Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <array>
#include <cmath>
#include <cstdint>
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
// Clips up to this much sound are decoded in the frames after a scene names them, one a frame, so the
// first shot does not wait for the disk and the scene's load does not wait for all of them (a match
// names about thirty: 25 ms of decoding); longer ones (music, ambience) are decoded on their first
// start, or streamed when they are music. An Ogg file holds about ten times its size in sound, so it
// is held to a tenth of the WAV size. A clip started before its turn is decoded then.
constexpr std::uintmax_t kPreloadWavBytes = 1 << 20;
constexpr std::uintmax_t kPreloadOggBytes = kPreloadWavBytes / 10;
// What the build ships (Ogg Vorbis) first, then plain WAV (test fixtures, hand-made data folders).
constexpr std::array<const char*, 2> kClipFormats = {".ogg", ".wav"};

struct ClipEntry {
    std::string name;
    std::string path; // empty for the fixtures' stand-in clip
    Mix_Chunk* chunk = nullptr;
    Mix_Music* stream = nullptr; // the clip played as music, read from its file while it plays
    bool loadFailed = false;
    bool preload = false;   // short enough to be decoded before its first start
    unsigned lastScene = 0; // the latest scene that named it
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
    ClipEntry anyName{};
    unsigned scene = 0; // counts scene loads, so clips that the open scene never named can go
    // Which source started the latest sound on each channel (compared, never followed).
    std::array<const AudioSource*, kChannels> owners{};
    std::deque<AudioCall> log;
    std::deque<ClipEntry*> waiting; // named by a scene, to be decoded (entries are never removed)

    const std::string& DataDir() const { return dataDir; }

    void Record(const char* op, const AudioSource& s, int channel) {
        log.push_back({op, s.clip.name, s.volume, s.loop, s.music, channel});
        while (log.size() > kLogLength) log.pop_front();
    }

    // `named`: a scene names the clip (the loader resolves it), rather than a source starting it.
    ClipEntry* Resolve(const std::string& name, bool named = true) {
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos)
            return nullptr;
        if (auto it = clips.find(name); it != clips.end()) {
            ClipEntry& e = *it->second;
            if (named) {
                // Named again after a scene that freed it: decoded again ahead of its first start.
                if (e.lastScene != scene && e.preload && !e.chunk) waiting.push_back(&e);
                e.lastScene = scene;
            }
            return &e;
        }
        std::error_code ec;
        const fs::path folder = fs::path(DataDir()) / "Audio";
        if (!fs::is_directory(folder, ec)) return &anyName;
        fs::path file;
        std::uintmax_t preloadBytes = 0;
        for (const char* extension : kClipFormats) {
            fs::path candidate = folder / (name + extension);
            if (!fs::is_regular_file(candidate, ec)) continue;
            file = std::move(candidate);
            preloadBytes = file.extension() == ".ogg" ? kPreloadOggBytes : kPreloadWavBytes;
            break;
        }
        if (file.empty()) return nullptr;
        std::string resolved, why;
        if (!ResolveInside(DataDir(), file.string(), resolved, why)) {
            LogWarning("audio: Audio/" + file.filename().string() + " " + why);
            return nullptr;
        }
        auto entry = std::make_unique<ClipEntry>();
        entry->name = name;
        entry->path = file.string();
        entry->lastScene = scene;
        ClipEntry* raw = entry.get();
        clips[name] = std::move(entry);
        raw->preload = fs::file_size(file, ec) <= preloadBytes && !ec;
        if (raw->preload) waiting.push_back(raw);
        return raw;
    }

    // The next clip a scene named, decoded.
    void DecodeWaiting() {
        while (!waiting.empty()) {
            ClipEntry* e = waiting.front();
            waiting.pop_front();
            // A clip that only a scene gone since named waits no more.
            if (!e->chunk && !e->loadFailed && e->lastScene + 1 == scene) {
                Load(*e);
                return;
            }
        }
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

    Mix_Music* LoadStream(ClipEntry& e) {
        if (e.stream || e.loadFailed || !open || e.path.empty()) return e.stream;
        e.stream = Mix_LoadMUS(e.path.c_str());
        if (!e.stream) {
            e.loadFailed = true;
            LogWarning("audio: cannot open " + e.path + " as music: " + Mix_GetError());
        }
        return e.stream;
    }

    static void Free(ClipEntry& e) {
        if (e.chunk) Mix_FreeChunk(e.chunk);
        if (e.stream) Mix_FreeMusic(e.stream);
        e.chunk = nullptr;
        e.stream = nullptr;
        e.loadFailed = false;
    }

    // The sound data of clips that the scene just loaded does not name goes; the entries stay, so a
    // handle still in use loads its clip again on its next start.
    void SceneLoaded() {
        for (auto& [name, e] : clips)
            if (e->lastScene != scene) Free(*e);
        ++scene;
    }

    // Music plays from its file on the mixer's music stream; the reserved channel stands for it.
    int PlayMusic(AudioSource& source, ClipEntry& clip) {
        Mix_Music* stream = LoadStream(clip);
        if (!stream) return -1;
        Mix_HaltMusic();
        Mix_VolumeMusic(MixVolume(source.volume));
        return Mix_PlayMusic(stream, -1) == 0 ? kMusicChannel : -1;
    }

    void Halt(int channel) {
        if (channel == kMusicChannel)
            Mix_HaltMusic();
        else
            Mix_HaltChannel(channel);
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
            Halt(source.channel);
            owners[size_t(source.channel)] = nullptr;
        }
        source.channel = -1;
        int channel = -1;
        ClipEntry* known = Resolve(source.clip.name, false);
        if (known && open && source.music) {
            channel = PlayMusic(source, *known);
        } else if (Mix_Chunk* chunk = known && open ? Load(*known) : nullptr) {
            channel = FreeEffectChannel();
            if (channel >= 0) {
                Mix_HaltChannel(channel);
                Mix_Volume(channel, MixVolume(source.volume));
                channel = Mix_PlayChannel(channel, chunk, source.loop ? -1 : 0);
            }
        }
        if (channel >= 0) {
            owners[size_t(channel)] = &source;
            source.channel = channel;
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
            Halt(channel);
            owners[size_t(channel)] = nullptr;
        }
        source.channel = -1;
        Record("stop", source, channel);
    }

    void VolumeChanged(AudioSource& source) override {
        int channel = -1;
        if (open && Owns(source)) {
            channel = source.channel;
            if (channel == kMusicChannel)
                Mix_VolumeMusic(MixVolume(source.volume));
            else
                Mix_Volume(channel, MixVolume(source.volume));
        }
        Record("volume", source, channel);
    }

    // The clip entries stay (handles in components remain valid); only their sound data goes.
    void Close() {
        if (open) {
            Mix_HaltMusic();
            Mix_HaltChannel(-1);
        }
        for (auto& [name, e] : clips) Free(*e);
        waiting.clear();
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

void AudioSystem::SceneLoaded() {
    mixer_->SceneLoaded();
}

void AudioSystem::Frame() {
    mixer_->DecodeWaiting();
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
