#pragma once
// Sound over SDL_mixer: the back end behind every AudioSource. Clips are
// `<data>/Audio/<name>.wav`, written by the sound synthesiser at build time.
#include <deque>
#include <string>

namespace eng {

// Opens the mixer (SDL's dummy driver when headless) and installs the sound
// back end. Returns false when no mixer could be opened: sources then still
// count and log every call, they only make no sound.
bool StartAudio(bool headless, const std::string& dataDir);
// Stops every sound, frees the clips and removes the back end.
void StopAudio();
// True while a mixer is open (the dummy driver counts).
bool AudioMixerOpen();

// The handle of `<data>/Audio/<name>.wav`, or null when there is no such
// sound. A data folder without an Audio folder at all (a test fixture)
// accepts every name. Uses the data folder given to StartAudio, else the
// runtime's data folder. A handle stays valid while the data folder stays the same.
const void* ResolveAudioClip(const std::string& name);

// The latest calls that reached the back end, oldest first, for tests and traces.
struct AudioCall {
    std::string op; // "play", "stop" or "volume"
    std::string clip;
    float volume = 0;
    bool loop = false;
    bool music = false;
    int channel = -1; // the mixer channel used, -1 when none (no mixer, or nothing to stop)
};
const std::deque<AudioCall>& AudioCallLog();
void ClearAudioCallLog();

} // namespace eng
