#include "Audio.h"

namespace eng {

static AudioBackend* gAudio = nullptr;
void SetAudioBackend(AudioBackend* backend) {
    gAudio = backend;
}
AudioBackend* GetAudioBackend() {
    return gAudio;
}

// Clamp01 lets NaN through; a broken volume is silence.
static float ClampVolume(float v) {
    return v > 0 ? Clamp01(v) : 0.0f;
}

void AudioSource::OnCreate() {
    volume = ClampVolume(volume);
    if (playOnCreate) Play();
}

// A one-shot effect plays to its end even when its object goes (a pickup's
// jingle outlives the pickup); music and loops stop with their source.
void AudioSource::OnDisable() {
    if (music || loop) Stop();
}

void AudioSource::Play() {
    ++plays;
    if (gAudio && !clip.Empty()) gAudio->Play(*this);
}

void AudioSource::Stop() {
    if (gAudio) gAudio->Stop(*this);
}

void AudioSource::SetVolume(float v) {
    volume = ClampVolume(v);
    if (gAudio) gAudio->VolumeChanged(*this);
}

void AudioSource::AfterFieldWrite() {
    volume = ClampVolume(volume);
    // A volume written by `set` or the settings reaches a sound already playing.
    if (gAudio && channel >= 0) gAudio->VolumeChanged(*this);
}

} // namespace eng
