#pragma once
#include "Registry.h"

// Switches its object off when it is created while blood is turned off.
class BloodBool : public eng::Behaviour<BloodBool> {
  public:
    int Blood = 0;
    void DeclareFields(eng::FieldVisitor& f) override { f("Blood", Blood); }
    void OnCreate() override;
};
