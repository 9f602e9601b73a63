#pragma once
#include "AdGlue.h"

// The ad glue's twin: the same start-up, banner, rewarded adverts and
// clean-up, but its interstitial is only loaded, when a show is asked for.
class MervaneSample : public AdGlueComponent<MervaneSample> {
  public:
    static constexpr AdGlue::Interstitial kInterstitial = AdGlue::Interstitial::LoadOnShow;
    static constexpr const char* kName = "MervaneSample";
};
