#pragma once
#include "Audio.h"
#include "Random.h"
#include "Registry.h"

#include <vector>

class StatisticManager;

// What the player hears of the zombies besides their deaths and shots: now
// and then one of the living zombies groans, never more than `_maxGroans` at
// once however large the horde; hits on zombies thud and bites snap, each at
// most once every `_hitGap` seconds so that a burst of bullets or a crowd
// biting at once does not pile up into one loud crack; the boss roars as it
// arrives. Everything plays through `Source`, the
// scene's effects source, so the player's effects volume applies. The groans
// draw from their own random source: the match's draws stay as they are.
class ZombieVoices : public eng::Behaviour<ZombieVoices> {
  public:
    eng::AudioClips Groans;
    eng::AudioClip HitSFX, BiteSFX, BossSFX;
    eng::Ref<eng::AudioSource> Source;
    eng::Ref<StatisticManager> SM;
    float _groanGapMin = 3; // seconds between groans while one zombie is about
    float _groanGapMax = 7;
    int _crowd = 3;            // this many zombies or more groan this many times as often as one
    float _groanLength = 1.3f; // how long a groan counts as sounding
    int _maxGroans = 2;
    float _hitGap = 0.08f;
    int _seed = 1;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

    // A zombie has taken a hit.
    void Hit();
    // A zombie bites the player.
    void Bite();
    // The boss has come.
    void BossArrived();

  private:
    int LivingZombies() const;
    void Groan();
    void PlanNextGroan(int living);
    void Play(const eng::AudioClip& clip);

    eng::Random random_;
    double nextGroan_ = -1; // scene time of the next groan, -1 while none is planned
    std::vector<double> groanEnds_;
    double lastHit_ = -1e9, lastBite_ = -1e9;
    int lastGroan_ = -1;
};
