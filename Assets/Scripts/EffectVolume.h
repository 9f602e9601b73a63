#pragma once
#include "Registry.h"

// Puts the sound of a spawned effect (a blast, an impact, a zombie's fall or
// shot) under the player's effects volume: as its object is created, the
// audio source on it is scaled by the stored "SFX" level. Scene data lists it
// before the source, so a sound that plays on creation is already scaled.
class EffectVolume : public eng::Behaviour<EffectVolume> {
  public:
    void DeclareFields(eng::FieldVisitor&) override {}
    void OnCreate() override;
};
