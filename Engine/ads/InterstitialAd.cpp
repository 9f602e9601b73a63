/*
 * Takes an interstitial through loading, one showing and destruction. A successful Show uses up
 * the load and fills the service's showing_ record, which refers back only weakly; the service
 * then runs the countdown and queues the click and close notices. Another showing needs another
 * Load.
 */
#include "InterstitialAd.h"

#include "AdService.h"

namespace eng {

InterstitialAd::InterstitialAd(Key, AdService& service, std::string unitId)
    : service_(service), unitId_(std::move(unitId)) {}

AdInfo InterstitialAd::Info(const std::string& placement) const {
    AdInfo info;
    info.adUnit = "interstitial";
    info.placement = placement.empty() ? "DefaultInterstitial" : placement;
    info.revenue = 0.001;
    return info;
}

void InterstitialAd::Load() {
    // A load asked for while one is loaded refreshes what the game knows of it.
    service_.QueueLoad(
        *this, &AdConfig::interstitialAdUnitId, &AdConfig::interstitialFillRate,
        [](InterstitialAd& ad) {
            // An advert already loaded gets onInfoChanged instead of a second onLoaded.
            if (!ad.loaded_) return false;
            ad.onInfoChanged.Emit(ad.Info());
            return true;
        },
        [](InterstitialAd& ad) {
            ad.loaded_ = true;
            ad.onLoaded.Emit(ad.Info());
        });
}

void InterstitialAd::Show(const std::string& placement) {
    if (destroyed_) return;
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    const AdInfo info = Info(placement);
    AdService& s = service_;
    AdError error;
    // An occupied screen is reported ahead of a missing load. These failures leave loaded_ as it
    // is, so a loaded advert can be shown later without loading again.
    if (s.showing_.kind != AdService::ShowKind::None)
        error = {kAdErrorAlreadyShowing, "another ad is on screen"};
    else if (!loaded_)
        error = {kAdErrorNotLoaded, "no interstitial is loaded"};
    else if (s.config_.showFails)
        error = {kAdErrorShowFailed, "the ad could not be shown"};
    if (error.code) {
        s.Queue(0, this, [weak, error, info] {
            if (auto a = weak.lock(); a && !a->destroyed_) a->onDisplayFailed.Emit(error, info);
        });
        return;
    }
    loaded_ = false;
    s.showing_ =
        AdService::Showing{AdService::ShowKind::Interstitial, info, weak, s.config_.countdownSeconds};
    s.Queue(0, this, [weak, info] {
        if (auto a = weak.lock(); a && !a->destroyed_) a->onDisplayed.Emit(info);
    });
    s.QueueImpression(info);
}

void InterstitialAd::Destroy() {
    if (destroyed_) return;
    // The service's showing_ is not touched, so an advert on screen stays until closed, but its
    // handlers hear nothing more.
    destroyed_ = true;
    loaded_ = false;
    service_.DropPending(this);
}

} // namespace eng
