#pragma once
// Sound over SDL_mixer: the back end behind every AudioSource. Clips are
// `<data>/Audio/<name>.ogg` (the synthesiser's sounds, encoded at build time), or `<name>.wav`.
// Effects are decoded into memory; music is streamed from its file.
#include <deque>
#include <memory>
#include <string>

namespace eng {

class AudioBackend;
class MixerAudio;

// The latest calls that reached the back end, oldest first, for tests and traces.
struct AudioCall {
    std::string op; // "play", "stop" or "volume"
    std::string clip;
    float volume = 0;
    bool loop = false;
    bool music = false;
    int channel = -1; // the mixer channel used, -1 when none (no mixer, or nothing to stop)
};

// The app's sound: owned by the app, provided to scenes as their AudioBackend.
class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem(); // stops every sound and closes the mixer
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the mixer (SDL's dummy driver when headless). Returns false when
    // no mixer could be opened: sources then still count and log every call,
    // they only make no sound.
    bool Start(bool headless, const std::string& dataDir);
    // Stops every sound and frees the clips' sound data.
    void Stop();
    // True while a mixer is open (the dummy driver counts).
    bool MixerOpen() const;

    AudioBackend& Backend();
    // The handle of `<data>/Audio/<name>.ogg` (or `.wav`), or null when there is no such
    // sound. A data folder without an Audio folder at all (a test fixture)
    // accepts every name. A handle stays valid while the data folder stays the same.
    const void* ResolveClip(const std::string& name);
    // A scene finished loading (after the one before it was unloaded): the sound data of clips it
    // does not name is freed, so the menu's music is not carried into a match.
    void SceneLoaded();
    // Once a frame: decodes the next of the short clips that scenes named.
    void Frame();

    const std::deque<AudioCall>& CallLog() const;
    void ClearCallLog();

  private:
    std::unique_ptr<MixerAudio> mixer_;
};

} // namespace eng
