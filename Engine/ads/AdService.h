#pragma once
// The ad mediation service, as a local stand-in: no ad network is reachable
// from here, so adverts are placeholders drawn by the platform layer, and
// fill rates, failures and delays come from `<data>/Config/ads.json` (AdConfig.h).
//
// Every notification is queued and delivered on the main loop, inside
// AdService::Update (the platform calls it once a frame); no operation ever
// calls a handler itself. Rewarded-video, initialisation and impression
// handlers are process-wide and outlive scenes: a handler must not capture
// a component that a scene load destroys (capture a weak_ptr, or nothing).
// Banners and interstitials are their own objects (BannerAd.h, InterstitialAd.h);
// the rewarded video is the service's own.
#include "AdConfig.h"
#include "AdNotification.h"
#include "AdQueue.h"
#include "AdRecords.h"
#include "BannerAd.h"
#include "InterstitialAd.h"
#include "Random.h"
#include "VectorMath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// What the platform draws over the game. Rectangles are in the 1920x1080
// reference canvas, x to the right and y down from the top-left corner.
struct AdRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};
// What the advert's screens say. The engine has only placeholders; the game hands over its
// texts in the player's language.
struct AdTexts {
    std::string title = "AD";
    std::string rewarded = "rewarded";         // the kind line of a rewarded video
    std::string interstitial = "interstitial"; // the kind line of an interstitial
    std::string countdown; // under the kind until it can be closed; "{seconds}" is the count
    std::string closeHint; // under the kind once it can be closed
    std::string banner = "AD";
    bool operator==(const AdTexts&) const = default;
};

struct AdOverlay {
    bool fullScreen = false;
    std::string title; // the texts' title
    std::string kind;  // the texts' rewarded or interstitial line
    std::string hint;  // the countdown line with its count, or the close hint
    float secondsLeft = 0;
    bool closeVisible = false;
    AdRect closeButton;
    bool banner = false;
    std::string bannerText; // the texts' banner line
    AdRect bannerRect;
};

// The service's rewarded-video notifications.
struct RewardedVideoNotifications {
    AdNotification<const AdInfo&> onOpened;
    AdNotification<const AdInfo&> onClosed;
    AdNotification<const AdInfo&> onAvailable;
    AdNotification<> onUnavailable;
    AdNotification<const AdError&, const AdInfo&> onShowFailed;
    AdNotification<const AdPlacement&, const AdInfo&> onRewarded;
    AdNotification<const AdPlacement&, const AdInfo&> onClicked;
    void Clear();
};

// The app owns one and provides it to scenes: `Services().Find<AdService>()`.
class AdService {
  public:
    // `dataDir` holds Config/ads.json, read on first use.
    explicit AdService(std::string dataDir = "");
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // Configuration: `<dataDir>/Config/ads.json`; a missing or damaged file
    // gives the defaults (and no identifiers, so initialisation fails).
    void LoadConfig(const std::string& dataDir);
    void Configure(const AdConfig& config);
    const AdConfig& Config(); // read from the data folder on first use
    static bool ParseConfig(const std::string& text, AdConfig& out, std::string& error);

    // Back to a fresh service: no configuration, no handlers, no ads, no queue.
    void Reset();
    void ClearAllHandlers(); // the service's own ones

    // Service operations.
    void ValidateIntegration();
    std::string Version() const { return "zs-ads-standin 1.0"; }
    void Init(const std::string& appKey, const std::string& userId, const std::vector<AdFormat>& formats);
    bool Initialized() const { return initState_ == InitState::Done; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    const std::vector<bool>& PauseCalls() const { return pauseCalls_; }

    bool IsRewardedVideoAvailable() const;
    void ShowRewardedVideo(const std::string& placement = "");

    std::shared_ptr<BannerAd> CreateBanner(const std::string& unitId, const BannerSize& size,
                                           BannerPosition position, const std::string& placement,
                                           bool displayOnLoad, bool respectSafeArea);
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);

    // Main loop: advances the service clock and delivers what is due.
    void Update(float dt);
    size_t PendingNotifications() const { return queue_.Size(); }

    // The screen: what to draw, and taps on it (see AdOverlay for the space).
    AdOverlay Overlay() const;
    // What the screens say from now on (kept by Reset: it is the game's, not the service's state).
    void SetTexts(AdTexts texts) { texts_ = std::move(texts); }
    const AdTexts& Texts() const { return texts_; }
    bool FullScreenAdShown() const { return showing_.kind != ShowKind::None; }
    // A tap: on the close button (once visible) closes the full-screen ad,
    // elsewhere on it clicks it; on a banner clicks the banner. True when an ad took the tap.
    bool Tap(Vec2 canvasPoint);
    // Closes the full-screen ad; `force` closes it before its countdown ends.
    bool CloseAd(bool force);
    bool ClickAd();
    // The automation verb `ad`: "close" or "click".
    bool HandleCommand(const std::string& command, std::string& error);

    AdNotification<const AdInitConfiguration&> onInitCompleted;
    AdNotification<const AdError&> onInitFailed;
    AdNotification<const AdImpressionData&> onImpressionData;
    RewardedVideoNotifications rewarded;

  private:
    friend class BannerAd;
    friend class InterstitialAd;
    enum class InitState { NotStarted, Pending, Done, Failed };
    enum class ShowKind { None, Rewarded, Interstitial };

    struct Showing {
        ShowKind kind = ShowKind::None;
        AdInfo info;
        std::weak_ptr<InterstitialAd> interstitial;
        float secondsLeft = 0;
    };

    void EnsureConfigured();
    void Queue(float delay, const void* owner, std::function<void()> deliver);
    void DropPending(const void* owner);
    // When a load asked for now may be answered: after the delay, and never before initialisation.
    float LoadDelay() const;
    bool Fills(float rate);
    // The load a banner and an interstitial share: answered after the load delay, refused before
    // initialisation, for an ad unit the configuration does not name, or when the fill draw finds
    // nothing; dropped when the advert is gone or destroyed by then. `answeredLoaded` may answer the
    // load of an advert that is loaded already (true: no fill is drawn); `filled` takes the fill.
    template <class Ad, class AnsweredLoaded, class Filled>
    void QueueLoad(Ad& ad, std::string AdConfig::*unitId, float AdConfig::*fillRate,
                   AnsweredLoaded answeredLoaded, Filled filled);
    void LoadRewarded(float delay);
    void QueueImpression(const AdInfo& info);
    AdInfo RewardedInfo(const std::string& placement) const;
    AdPlacement PlacementFor(const std::string& placement) const;
    std::shared_ptr<BannerAd> ShownBanner() const;
    bool ClickBanner();

    std::string dataDir_;
    AdConfig config_;
    bool configured_ = false;
    Random random_;
    double now_ = 0;
    AdQueue queue_;
    InitState initState_ = InitState::NotStarted;
    double initDue_ = 0;
    std::vector<AdFormat> formats_;
    bool rewardedAvailable_ = false;
    bool rewardedKnown_ = false; // an availability notification was delivered
    bool rewardedLoading_ = false;
    Showing showing_;
    std::vector<std::weak_ptr<BannerAd>> banners_;
    bool paused_ = false;
    std::vector<bool> pauseCalls_;
    AdTexts texts_;
};

template <class Ad, class AnsweredLoaded, class Filled>
void AdService::QueueLoad(Ad& ad, std::string AdConfig::*unitId, float AdConfig::*fillRate,
                          AnsweredLoaded answeredLoaded, Filled filled) {
    if (ad.destroyed_) return;
    Queue(LoadDelay(), &ad, [this, weak = ad.weak_from_this(), unitId, fillRate, answeredLoaded, filled] {
        auto loading = weak.lock();
        if (!loading || loading->destroyed_) return;
        if (!Initialized())
            return loading->onLoadFailed.Emit({kAdErrorNotInitialised, "the service is not initialised"});
        if (loading->unitId_ != config_.*unitId)
            return loading->onLoadFailed.Emit({kAdErrorUnknownAdUnit, "unknown ad unit"});
        if (answeredLoaded(*loading)) return;
        if (!Fills(config_.*fillRate)) return loading->onLoadFailed.Emit({kAdErrorNoFill, "no fill"});
        filled(*loading);
    });
}

} // namespace eng
