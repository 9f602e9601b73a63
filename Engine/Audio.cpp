#include "Audio.h"

namespace eng {

static AudioBackend* gAudio = nullptr;
void SetAudioBackend(AudioBackend* backend) {
    gAudio = backend;
}
AudioBackend* GetAudioBackend() {
    return gAudio;
}

void AudioSource::OnCreate() {
    volume = Clamp01(volume);
    if (playOnCreate) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    ++plays;
    if (gAudio && !clip.Empty()) gAudio->Play(*this);
}

void AudioSource::Stop() {
    if (gAudio) gAudio->Stop(*this);
}

void AudioSource::SetVolume(float v) {
    volume = Clamp01(v);
    if (gAudio) gAudio->VolumeChanged(*this);
}

void AudioSource::AfterFieldWrite() {
    volume = Clamp01(volume);
}

} // namespace eng
