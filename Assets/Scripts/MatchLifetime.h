#pragma once
#include "Fields.h"
#include "StatisticManager.h"

// How long a short-lived thing of the match (a bullet, a grenade, a barrel, a
// blast, a stain) has lived, in match time: the seconds the match stood paused
// meanwhile do not count, so nothing expires behind the settings panel and it
// goes on where it stood when the match resumes. Outside a match (no vitals on
// the camera) it is plain scene time.
class MatchLifetime {
  public:
    // Counting starts now.
    void Start(const eng::Component& owner);
    // Called when the wait for the end of its life is over: the seconds of that
    // wait that the match stood paused, still to be waited (0: its life is over
    // now). The next wait counts from here.
    float PausedMeanwhile();

  private:
    eng::Ref<StatisticManager> sm_;
    double pausedAtStart_ = 0;
};
