#pragma once
#include "Random.h"
#include "Registry.h"

// Jolts the camera object after impacts: a new random offset of its local
// position every frame, then back to where it rested before the shaking began.
// The offsets come from a source of its own (seeded by `_seed`): how the view
// trembles is no part of the match, which plays the same however it shakes.
// A shake runs on the play clock: a paused match holds it where it stands.
class CameraShake : public eng::Behaviour<CameraShake> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Presentation;
    int _seed = 1;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;

    // The shake itself; callers start it on this component so that it runs to
    // its end even when the caller removes itself at once (a grenade, a barrel).
    eng::Sequence Shake(float duration, float magnitude);
    void TriggerShake(float duration, float magnitude);

  private:
    // Shakes overlap (two kills a frame apart): a shake that starts while
    // others run would find the camera displaced and leave it there for good,
    // so every shake of an overlapping run keeps the rest position of the first.
    int running_ = 0;
    eng::Vec3 rest_;
    eng::Random random_;
};
