#pragma once
#include "Graphics.h"
#include "Registry.h"

// The flash of a hit landing on a zombie: a white glow over it for `Frames` frames, as its red
// hurt tint begins. Drawing only: it draws no random numbers and changes nothing of the fight.
class HitFlash : public eng::Behaviour<HitFlash> {
  public:
    eng::Ref<eng::SpriteRenderer> Glow; // hidden between flashes; this object's own when unset
    int Frames = 2;
    // Its object only draws: it stays out of the match's state, with the interface.
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    // A hit has landed: the glow shows from this frame on, for `Frames` frames.
    void Flash();

  private:
    eng::Sequence Show();
};
