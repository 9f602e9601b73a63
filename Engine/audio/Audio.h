#pragma once
#include "Registry.h"

namespace eng {

class AudioBackend;

// A sound emitter. Play() starts `clip` at `volume` (clamped to [0, 1]);
// `plays` counts the starts, so tests and probes can see every call even in
// headless mode, where the mixer runs on SDL's dummy driver. One-shot effects
// play to their end after their object is gone; music and looping sources
// stop when their object is switched off or destroyed.
class AudioSource : public Behaviour<AudioSource> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Presentation;
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    bool playOnCreate = false;
    bool music = false; // plays on the music channel, always looping
    int plays = 0;

    void DeclareFields(FieldVisitor& f) override {
        f("clip", clip);
        f("volume", volume);
        f("loop", loop);
        f("playOnCreate", playOnCreate);
        f("music", music);
        f("plays", plays);
    }
    void OnCreate() override;
    void OnDisable() override;
    static void DeclareOperations(OperationList<AudioSource>& ops) {
        ops("Play", &AudioSource::Play);
        ops("Stop", &AudioSource::Stop);
    }

    // Through the sound service of the scene's services (none: only counted).
    void Play();
    // Through `backend`, for a source that belongs to no object (a button's click).
    void PlayOn(AudioBackend* backend);
    void Stop();
    void SetVolume(float v);
    float Volume() const { return volume; }
    void SetClip(const AudioClip& c) { clip = c; }
    void AfterFieldWrite() override;

    int channel = -1; // mixer channel of the latest start, -1 when none

  private:
    AudioBackend* Backend() const;
    AudioBackend* detachedBackend_ = nullptr; // the latest PlayOn's, for a source without an object
};

// The sound back end: the app provides one in its services
// (`Provide<AudioBackend>`); without it sources only count.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual void VolumeChanged(AudioSource& source) = 0;
};

} // namespace eng
