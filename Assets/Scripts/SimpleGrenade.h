#pragma once
#include "MatchLifetime.h"
#include "Physics.h"
#include "Registry.h"

class CameraShake;

// The soldier's grenade: flies to the aiming point and goes off at the first
// zombie or obstacle it touches, or three seconds after the throw wherever it is.
class SimpleGrenade : public eng::Behaviour<SimpleGrenade> {
  public:
    float _speed = 10;
    eng::Ref<eng::Body> RB;
    eng::Ref<eng::GameObject> Target;
    eng::TemplateRef explosionEffect;
    eng::Templates OutComes;
    eng::Ref<CameraShake> CS;
    eng::Vec2 targetPosition;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    void Detonate();
    void Optimize();
    MatchLifetime lifetime_;
};
