#pragma once
#include "MatchLifetime.h"
#include "Physics.h"
#include "Registry.h"

class CameraShake;

// The builder's explosive barrel: rolls to the aiming point through every
// zombie in its way and bursts at the first obstacle or after three seconds.
class Barrel : public eng::Behaviour<Barrel> {
  public:
    float _speed = 6;
    eng::Ref<eng::Body> RB;
    eng::Ref<eng::GameObject> Target;
    eng::Ref<CameraShake> CS;
    eng::Vec2 targetPosition;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    void Burst();
    void Optimize();
    MatchLifetime lifetime_;
};
