#include "Audio.h"

#include "Services.h"

namespace eng {

AudioBackend* AudioSource::Backend() const {
    return HasObject() ? Services().Find<AudioBackend>() : detachedBackend_;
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
    if (AudioBackend* audio = Backend(); audio && !clip.Empty()) audio->Play(*this);
}

void AudioSource::PlayOn(AudioBackend* backend) {
    detachedBackend_ = backend;
    Play();
}

void AudioSource::Stop() {
    if (AudioBackend* audio = Backend()) audio->Stop(*this);
}

void AudioSource::SetVolume(float v) {
    volume = ClampVolume(v);
    if (AudioBackend* audio = Backend()) audio->VolumeChanged(*this);
}

void AudioSource::AfterFieldWrite() {
    volume = ClampVolume(volume);
    // A volume written by `set` or the settings reaches a sound already playing.
    if (AudioBackend* audio = Backend(); audio && channel >= 0) audio->VolumeChanged(*this);
}

} // namespace eng
