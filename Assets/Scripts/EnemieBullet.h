#pragma once
#include "MatchLifetime.h"
#include "Physics.h"
#include "Registry.h"

class StatisticManager;

// A shooting zombie's bullet: flies at the point where the player stood when
// it was fired, costs the player 10 health on a touch, stops at obstacles and
// lives at most 0.8 s.
class EnemieBullet : public eng::Behaviour<EnemieBullet> {
  public:
    float _speed = 0;
    eng::Ref<eng::Body> RB;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::GameObject> Target;
    eng::Vec2 targetPosition;

    static constexpr int kDamage = 10;
    static constexpr float kLifetime = 0.8f;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    void Optimize();
    MatchLifetime lifetime_;
    eng::Vec2 origin_; // where it was fired from, for the player's mark of where shots come from
};
