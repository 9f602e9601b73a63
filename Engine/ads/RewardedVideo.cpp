// The service's own format: the rewarded video, loaded again after each close and retried
// while it finds no fill.
#include "AdService.h"

#include "Log.h"

namespace eng {

void RewardedVideoNotifications::Clear() {
    onOpened.Clear();
    onClosed.Clear();
    onAvailable.Clear();
    onUnavailable.Clear();
    onShowFailed.Clear();
    onRewarded.Clear();
    onClicked.Clear();
}

// An empty placement falls back to the default name and the revenue is a fixed figure, so equal
// placements give equal info.
AdInfo AdService::RewardedInfo(const std::string& placement) const {
    AdInfo info;
    info.adUnit = "rewarded_video";
    info.placement = placement.empty() ? "DefaultRewardedVideo" : placement;
    info.revenue = 0.002;
    return info;
}

AdPlacement AdService::PlacementFor(const std::string& placement) const {
    return {placement.empty() ? "DefaultRewardedVideo" : placement, "reward", 1};
}

// At most one load is pending: the flag goes up before the work is queued and comes down first in
// the callback, so the retry queued from inside the callback gets past this guard.
void AdService::LoadRewarded(float delay) {
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    Queue(delay, nullptr, [this] {
        rewardedLoading_ = false;
        if (Fills(config_.rewardedFillRate)) {
            rewardedAvailable_ = rewardedKnown_ = true;
            rewarded.onAvailable.Emit(RewardedInfo(""));
            return;
        }
        // "Unavailable" is news only once; retries that find nothing stay quiet.
        const bool news = !rewardedKnown_ || rewardedAvailable_;
        rewardedKnown_ = true;
        rewardedAvailable_ = false;
        if (news) rewarded.onUnavailable.Emit();
        // A fill rate of 0 ends the search after one empty result.
        if (config_.rewardedFillRate > 0) LoadRewarded(config_.retrySeconds);
    });
}

bool AdService::IsRewardedVideoAvailable() const {
    return initState_ == InitState::Done && rewardedAvailable_;
}

// With nothing ready the call is just logged; onShowFailed is kept for an ad that was loaded but
// could not go on screen.
void AdService::ShowRewardedVideo(const std::string& placement) {
    if (!IsRewardedVideoAvailable()) {
        LogInfo("ads: no rewarded video to show");
        return;
    }
    const AdInfo info = RewardedInfo(placement);
    AdError error;
    if (showing_.kind != ShowKind::None)
        error = {kAdErrorAlreadyShowing, "another ad is on screen"};
    else if (config_.showFails)
        error = {kAdErrorShowFailed, "the ad could not be shown"};
    // A failed show leaves rewardedAvailable_ set, so the same loaded ad can be shown by a later
    // call.
    if (error.code) {
        Queue(0, nullptr, [this, error, info] { rewarded.onShowFailed.Emit(error, info); });
        return;
    }
    // The ad is used up from here on, and clearing the flag lets a later LoadRewarded pass its
    // guard.
    rewardedAvailable_ = false;
    showing_ = Showing{ShowKind::Rewarded, info, {}, config_.countdownSeconds};
    Queue(0, nullptr, [this, info] { rewarded.onOpened.Emit(info); });
    QueueImpression(info);
}

} // namespace eng
