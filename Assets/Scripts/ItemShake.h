#pragma once
#include "Registry.h"

class StatisticManager;

// Makes an object, such as a pickup, jitter around the place where it
// appeared: `shakeDuration` seconds of jitter, one frame of rest, again. It
// holds still while the match is paused.
class ItemShake : public eng::Behaviour<ItemShake> {
  public:
    float shakeDuration = 1;
    float shakeMagnitude = 0.1f;
    eng::Vec3 originalPosition;
    float elapsed = 0;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

  private:
    eng::Ref<StatisticManager> sm_;
};
