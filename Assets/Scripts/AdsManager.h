#pragma once
#include "AdGlue.h"

// The ad glue: starts the ad service with its scene, keeps a banner and an
// interstitial (shown when a match is won), offers rewarded adverts that pay
// coins when closed, passes pauses on and destroys its adverts when it goes.
class AdsManager : public AdGlueComponent<AdsManager> {
  public:
    static constexpr AdGlue::Interstitial kInterstitial = AdGlue::Interstitial::LoadOnEnable;
    static constexpr const char* kName = "AdsManager";
};
