#pragma once
#include "Fields.h"
#include "StatisticManager.h"

// The end of a short-lived thing of the match (a bullet, a grenade, a barrel, a
// blast, a stain). Its life runs on the play clock, which stands still while the
// match is paused, so nothing expires behind the settings panel. Once the match
// is won or lost nothing of it expires any more: the picture behind the result
// panel stays as it stood, and no late blast counts a kill after the result.
// Outside a match (no vitals on the camera) a life simply runs out.
class MatchLifetime {
  public:
    void Start(const eng::Component& owner);
    // Called when its life has run out: false when it is to stay as it is.
    bool Ends() const { return !sm_ || !sm_->MatchOver(); }

  private:
    eng::Ref<StatisticManager> sm_;
};
