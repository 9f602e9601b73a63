#pragma once
#include "MatchLifetime.h"
#include "Registry.h"

// Removes a short-lived object, such as an effect, `Timer` seconds after it
// appeared; in a match, seconds of match time (a blast still hurts for the rest
// of its time when a pause ends).
class OptimizeObject : public eng::Behaviour<OptimizeObject> {
  public:
    float Timer = 1;

    void DeclareFields(eng::FieldVisitor& f) override { f("Timer", Timer); }
    void OnCreate() override;

  private:
    void Destroing();
    MatchLifetime lifetime_;
};
