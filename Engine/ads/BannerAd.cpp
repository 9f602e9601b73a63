/*
 * Carries a banner from load through display to destruction, while the service supplies the timing
 * and picks which visible banner is drawn. Display and Hide change the flags at once, but handlers
 * hear of a display in a later Update.
 */
#include "BannerAd.h"

#include "AdService.h"

namespace eng {

BannerAd::BannerAd(Key, AdService& service, std::string unitId, BannerSize size, BannerPosition position,
                   std::string placement, bool displayOnLoad, bool respectSafeArea)
    : service_(service), unitId_(std::move(unitId)), size_(std::move(size)), position_(position),
      placement_(std::move(placement)), displayOnLoad_(displayOnLoad), respectSafeArea_(respectSafeArea) {}

AdInfo BannerAd::Info() const {
    AdInfo info;
    info.adUnit = "banner";
    info.placement = placement_.empty() ? "DefaultBanner" : placement_;
    info.revenue = 0.0002;
    return info;
}

void BannerAd::Load() {
    AdService& s = service_;
    // Answering false here means a repeated load goes through the fill draw again; a failed one
    // leaves the earlier loaded_ and visible_ as they were.
    s.QueueLoad(
        *this, &AdConfig::bannerAdUnitId, &AdConfig::bannerFillRate, [](BannerAd&) { return false; },
        [&s](BannerAd& ad) {
            const AdInfo info = ad.Info();
            ad.loaded_ = true;
            ad.onLoaded.Emit(info);
            // Checked again because the onLoaded handler may have destroyed the banner.
            if (!ad.displayOnLoad_ || ad.destroyed_) return;
            if (s.config_.showFails) {
                ad.visible_ = false;
                return ad.onDisplayFailed.Emit({kAdErrorShowFailed, "the banner could not be shown"}, info);
            }
            ad.visible_ = true;
            ad.onDisplayed.Emit(info);
            s.QueueImpression(info);
        });
}

void BannerAd::Display() {
    // Before a successful load this is silent: no failure notice is queued.
    if (destroyed_ || !loaded_) return;
    std::weak_ptr<BannerAd> weak = weak_from_this();
    const AdInfo info = Info();
    // A failure here leaves visible_ alone, unlike one after a load, which hides the banner.
    if (service_.config_.showFails) {
        service_.Queue(0, this, [weak, info] {
            if (auto a = weak.lock(); a && !a->destroyed_)
                a->onDisplayFailed.Emit({kAdErrorShowFailed, "the banner could not be shown"}, info);
        });
        return;
    }
    visible_ = true;
    service_.Queue(0, this, [weak, info] {
        if (auto a = weak.lock(); a && !a->destroyed_) a->onDisplayed.Emit(info);
    });
    service_.QueueImpression(info);
}

void BannerAd::Hide() {
    if (destroyed_) return;
    visible_ = false;
}

void BannerAd::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    visible_ = false;
    service_.DropPending(this);
}

} // namespace eng
