#pragma once
#include "Registry.h"

// Hovers above the player and turns towards the active capture zone.
class ArrowToZone : public eng::Behaviour<ArrowToZone> {
  public:
    eng::Ref<eng::GameObject> Zone; // found by tag; empty again once that zone is gone
    eng::Ref<eng::GameObject> Player;
    float RotationSpeed = 5;

    static constexpr float kHeightAbovePlayer = 2;

    void DeclareFields(eng::FieldVisitor& f) override {
        f.Optional("Zone", Zone);
        f("Player", Player);
        f("RotationSpeed", RotationSpeed);
    }
    void Update() override;
};
