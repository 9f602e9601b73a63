#pragma once
#include "Registry.h"

class StatisticManager;

// A short vibration when the player takes damage and a shorter, lighter one for each kill, through the
// device's vibration (a phone's motor, a pad's rumble), unless the player switched it off on the
// settings panel. It watches the vitals rather than being told, so every kind of damage and kill counts.
class HapticFeedback : public eng::Behaviour<HapticFeedback> {
  public:
    eng::Ref<StatisticManager> SM;
    float DamageStrength = 0.8f;
    int DamageMilliseconds = 70;
    float KillStrength = 0.35f;
    int KillMilliseconds = 25;
    int vibrations = 0; // how many vibrations were asked for, for tests and probes

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

  private:
    float lastHp_ = 0;
    int lastKills_ = 0;
    void Vibrate(float strength, int milliseconds);
};
