#pragma once
#include "MatchLifetime.h"
#include "Physics.h"
#include "Registry.h"

// The pistol and rifle bullet: flies to where the aiming point stood when it
// was fired, stops at zombies and obstacles with an impact puff, and is gone
// after three seconds.
class SimpleBullet : public eng::Behaviour<SimpleBullet> {
  public:
    float _speed = 20;
    eng::TemplateRef EffectDestroy;
    eng::Ref<eng::Body> RB;
    eng::Ref<eng::GameObject> Target;
    eng::Vec2 targetPosition;

    static constexpr float kLifetime = 3;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // What a bullet stops at, by the tag of what it touches: zombies and solid scenery.
    static bool StopsAt(const std::string& tag) { return tag == "Enemie" || tag == "Obstacle"; }

  private:
    void Optimize();
    MatchLifetime lifetime_;
};
