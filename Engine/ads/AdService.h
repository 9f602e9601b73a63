#pragma once
// The ad mediation service, as a local stand-in: no ad network is reachable
// from here, so adverts are placeholders drawn by the platform layer, and
// fill rates, failures and delays come from `<data>/Config/ads.json`.
//
// Every notification is queued and delivered on the main loop, inside
// AdService::Update (the platform calls it once a frame); no operation ever
// calls a handler itself. Rewarded-video, initialisation and impression
// handlers are process-wide and outlive scenes: a handler must not capture
// a component that a scene load destroys (capture a weak_ptr, or nothing).
#include "Random.h"
#include "VectorMath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

using AdToken = uint64_t;
AdToken NextAdToken();

// The handlers registered for one notification, called in registration order.
template <class... Args> class AdNotification {
  public:
    using Handler = std::function<void(Args...)>;

    AdToken Add(Handler handler) {
        AdToken token = NextAdToken();
        handlers_.emplace_back(token, std::move(handler));
        return token;
    }
    bool Remove(AdToken token) {
        return std::erase_if(handlers_, [token](const auto& h) { return h.first == token; }) > 0;
    }
    void Clear() { handlers_.clear(); }
    size_t Count() const { return handlers_.size(); }

    // Internal: the service delivers through this from its Update.
    void Emit(Args... args) const {
        const auto handlers = handlers_; // a handler may add or remove handlers
        for (const auto& h : handlers) h.second(args...);
    }

  private:
    std::vector<std::pair<AdToken, Handler>> handlers_;
};

enum class AdFormat { RewardedVideo, Interstitial, Banner };
enum class BannerPosition { TopCenter, Center, BottomCenter };

struct BannerSize {
    int width = 320, height = 50; // device-independent points
    std::string description = "BANNER";
};

// What the notifications carry. Their text forms never contain the
// application key or the ad-unit ids.
struct AdInfo {
    std::string adUnit; // "rewarded_video", "interstitial" or "banner"
    std::string adNetwork = "standin";
    std::string instanceName = "standin";
    std::string placement;
    double revenue = 0;
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const;
};

struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
    std::string ToString() const;
};

struct AdImpressionData {
    std::string adUnit;
    std::string adNetwork = "standin";
    std::string placement;
    std::string country = "ZZ";
    double revenue = 0;
    std::string allData; // the raw record, as JSON text
    std::string ToString() const;
};

struct AdInitConfiguration {
    std::string version;
    std::vector<AdFormat> formats;
    std::string ToString() const;
};

enum AdErrorCode {
    kAdErrorNoFill = 509,
    kAdErrorNotLoaded = 510,
    kAdErrorShowFailed = 520,
    kAdErrorAlreadyShowing = 521,
    kAdErrorNotInitialised = 600,
    kAdErrorInvalidAppKey = 601,
    kAdErrorInitFailed = 602,
    kAdErrorUnknownAdUnit = 603,
};

// ads.json. The identifiers belong to the game's account with the service.
struct AdConfig {
    std::string appKey;               // 9 lowercase hexadecimal characters
    std::string bannerAdUnitId;       // 16 lowercase letters and digits
    std::string interstitialAdUnitId; // 16 lowercase letters and digits
    bool initSucceeds = true;
    float rewardedFillRate = 1, interstitialFillRate = 1, bannerFillRate = 1; // "fillRate": {...}
    float loadDelaySeconds = 0.5f;           // from a request to its answer (initialisation too)
    float retrySeconds = 10;                 // a rewarded video without fill is asked for again after this
    bool showFails = false;                  // every show (and banner display) fails
    float countdownSeconds = 3;              // 0: the close button shows at once
    bool rewardedAvailableAfterClose = true; // a new rewarded video loads after each close
    uint64_t seed = 1;                       // fill decisions
};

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

class AdService;

class BannerAd : public std::enable_shared_from_this<BannerAd> {
  public:
    struct Key {
      private:
        friend class AdService;
        Key() = default;
    };
    BannerAd(Key, AdService& service, std::string unitId, BannerSize size, BannerPosition position,
             std::string placement, bool displayOnLoad, bool respectSafeArea);
    void Load();
    void Display(); // shows a loaded banner that was hidden (or not shown on load)
    void Hide();
    void Destroy(); // drops its pending notifications; every later call does nothing

    bool Loaded() const { return loaded_; }
    bool Visible() const { return loaded_ && visible_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }
    BannerSize Size() const { return size_; }
    BannerPosition Position() const { return position_; }
    const std::string& Placement() const { return placement_; }
    bool RespectsSafeArea() const { return respectSafeArea_; }

    AdNotification<const AdInfo&> onLoaded;
    AdNotification<const AdError&> onLoadFailed;
    AdNotification<const AdInfo&> onDisplayed;
    AdNotification<const AdError&, const AdInfo&> onDisplayFailed;
    AdNotification<const AdInfo&> onClicked;
    AdNotification<const AdInfo&> onCollapsed;
    AdNotification<const AdInfo&> onLeftApplication;
    AdNotification<const AdInfo&> onExpanded;

  private:
    friend class AdService;
    AdInfo Info() const;
    AdService& service_;
    std::string unitId_;
    BannerSize size_;
    BannerPosition position_;
    std::string placement_;
    bool displayOnLoad_, respectSafeArea_;
    bool loaded_ = false, visible_ = false, destroyed_ = false;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  public:
    struct Key {
      private:
        friend class AdService;
        Key() = default;
    };
    InterstitialAd(Key, AdService& service, std::string unitId);
    void Load();
    void Show(const std::string& placement = "");
    void Destroy(); // drops its pending notifications; every later call does nothing

    bool IsReady() const { return loaded_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }

    AdNotification<const AdInfo&> onLoaded;
    AdNotification<const AdError&> onLoadFailed;
    AdNotification<const AdInfo&> onDisplayed;
    AdNotification<const AdError&, const AdInfo&> onDisplayFailed;
    AdNotification<const AdInfo&> onClicked;
    AdNotification<const AdInfo&> onClosed;
    AdNotification<const AdInfo&> onInfoChanged;

  private:
    friend class AdService;
    AdInfo Info(const std::string& placement = "") const;
    AdService& service_;
    std::string unitId_;
    bool loaded_ = false, destroyed_ = false;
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
    size_t PendingNotifications() const { return queue_.size(); }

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

    struct Pending {
        double due = 0;
        uint64_t seq = 0;
        const void* owner = nullptr; // the ad object it belongs to, null for the service's own
        std::function<void()> deliver;
    };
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
    uint64_t nextSeq_ = 1;
    std::vector<Pending> queue_;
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

} // namespace eng
