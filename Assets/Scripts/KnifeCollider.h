#pragma once
#include "MatchLifetime.h"
#include "Registry.h"

// The short-lived hit object of a melee swing: it stays where the swing put
// it and is gone at the first zombie or obstacle it touches, or after three seconds.
class KnifeCollider : public eng::Behaviour<KnifeCollider> {
  public:
    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    void Optimize();
    MatchLifetime lifetime_;
};
