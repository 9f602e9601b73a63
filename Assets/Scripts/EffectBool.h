#pragma once
#include "Registry.h"

// Switches its object off when it is created while effects are turned off.
class EffectBool : public eng::Behaviour<EffectBool> {
  public:
    int Effect = 0;
    void DeclareFields(eng::FieldVisitor& f) override { f("Effect", Effect); }
    void OnCreate() override;
};
