/*
 * Plays an ad network locally on the service's own clock: operations put closures in one queue,
 * and Update runs those whose time has come. The configuration decides outcomes and delays, and is
 * read when first needed unless Configure supplied it earlier. One Showing record stands for the
 * full-screen advert of either kind, so two cannot be up together. Overlay derives the picture
 * from that record and the banner list on each call, and Tap hit-tests against the same result.
 */
#include "AdService.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kCanvasWidth = kReferenceCanvas.x, kCanvasHeight = kReferenceCanvas.y;
constexpr float kCloseSize = 110, kCloseMargin = 40;
constexpr float kBannerScale = 2; // banner points to reference-canvas units

} // namespace

// Increments before returning, so the first token is 1, not 0. Reset does not rewind the counter.
AdToken NextAdToken() {
    static AdToken next = 0;
    return ++next;
}

// ---- Configuration -----------------------------------------------------------

bool AdService::ParseConfig(const std::string& text, AdConfig& out, std::string& error) {
    return ParseAdConfig(text, out, error);
}

// The folder given here is not stored: after a Reset the read on first use goes back to dataDir_.
void AdService::LoadConfig(const std::string& dataDir) {
    Configure(ReadAdConfig(dataDir));
}

// Reseeding makes the fill draws repeat for a given seed, whatever was drawn before. The
// configured_ flag stops EnsureConfigured from replacing these values with the file's.
void AdService::Configure(const AdConfig& config) {
    config_ = config;
    configured_ = true;
    random_.Seed(config.seed);
}

void AdService::EnsureConfigured() {
    if (!configured_) LoadConfig(dataDir_);
}

const AdConfig& AdService::Config() {
    EnsureConfigured();
    return config_;
}

// ---- The service -------------------------------------------------------------

AdService::AdService(std::string dataDir) : dataDir_(std::move(dataDir)) {}

// Keeps dataDir_ and the texts. Banners belong to whoever holds their shared_ptr, so clearing the
// weak list leaves the objects alive, but ShownBanner no longer finds them.
void AdService::Reset() {
    ClearAllHandlers();
    config_ = AdConfig{};
    configured_ = false;
    random_.Seed(1);
    now_ = 0;
    queue_.Clear();
    initState_ = InitState::NotStarted;
    initDue_ = 0;
    formats_.clear();
    rewardedAvailable_ = rewardedKnown_ = rewardedLoading_ = false;
    showing_ = Showing{};
    banners_.clear();
    paused_ = false;
    pauseCalls_.clear();
}

void AdService::ClearAllHandlers() {
    onInitCompleted.Clear();
    onInitFailed.Clear();
    onImpressionData.Clear();
    rewarded.Clear();
}

// Due times are absolute on now_, which only Update advances, so even a zero delay waits for an
// Update. The owner is the key DropPending matches; the service's own notices pass nullptr.
void AdService::Queue(float delay, const void* owner, std::function<void()> deliver) {
    queue_.Add(now_ + std::max(0.0f, delay), owner, std::move(deliver));
}

void AdService::DropPending(const void* owner) {
    queue_.Drop(owner);
}

// While initialisation is pending, the delay is counted from its due time. With a 0.5 s delay and
// Init called at 0, a load at 0.2 gets 0.3 + 0.5 = 0.8 and is answered at 1.0. The max keeps the
// full delay if initDue_ has already passed.
float AdService::LoadDelay() const {
    float delay = config_.loadDelaySeconds;
    if (initState_ == InitState::Pending) delay = std::max(delay, float(initDue_ - now_) + delay);
    return delay;
}

// The two ends answer without a draw, so they leave the random sequence untouched. At a rate of
// 0.25, a draw of 0.2 fills and a draw of 0.25 does not.
bool AdService::Fills(float rate) {
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return random_.Range(0.0f, 1.0f) < rate;
}

void AdService::Update(float dt) {
    // The clock runs on while paused, so loads are still answered then; only the countdown stops.
    now_ += dt;
    // An ad's countdown stands still while the game is in the background.
    if (showing_.kind != ShowKind::None && !paused_)
        showing_.secondsLeft = std::max(0.0f, showing_.secondsLeft - dt);
    // What a handler queues now waits for the next frame.
    queue_.Deliver(now_);
}

void AdService::ValidateIntegration() {
    EnsureConfigured();
    LogInfo(std::string("ads: integration ok (") + Version() + ", appKey: " + SetOrMissing(config_.appKey) +
            ", banner unit: " + SetOrMissing(config_.bannerAdUnitId) +
            ", interstitial unit: " + SetOrMissing(config_.interstitialAdUnitId) + ")");
}

void AdService::Init(const std::string& appKey, const std::string& userId,
                     const std::vector<AdFormat>& formats) {
    EnsureConfigured();
    // This also holds after a failure: only Reset brings the state back to NotStarted and permits
    // another attempt.
    if (initState_ != InitState::NotStarted) {
        LogInfo("ads: initialisation asked for again; the first one stands");
        return;
    }
    LogInfo(std::string("ads: initialising (appKey: ") + SetOrMissing(appKey) + ", user id: " +
            (userId.empty() ? "none" : "set") + ", formats: " + std::to_string(formats.size()) + ")");
    formats_ = formats;
    initState_ = InitState::Pending;
    initDue_ = now_ + config_.loadDelaySeconds;
    // The outcome is settled now and announced after the delay. The first failing check wins, so a
    // malformed key is reported even when initSucceeds is off. An empty configured key skips the
    // comparison and lets a well-formed key through.
    AdError error;
    if (!ValidAppKey(appKey))
        error = {kAdErrorInvalidAppKey, "the app key is not 9 lowercase hexadecimal characters"};
    else if (!config_.appKey.empty() && appKey != config_.appKey)
        error = {kAdErrorInvalidAppKey, "unknown app key"};
    else if (!config_.initSucceeds)
        error = {kAdErrorInitFailed, "initialisation failed"};
    Queue(config_.loadDelaySeconds, nullptr, [this, error] {
        if (error.code) {
            initState_ = InitState::Failed;
            onInitFailed.Emit(error);
            return;
        }
        // Set before the notice goes out, so a handler that asks Initialized() gets true.
        initState_ = InitState::Done;
        onInitCompleted.Emit(AdInitConfiguration{Version(), formats_});
        if (std::find(formats_.begin(), formats_.end(), AdFormat::RewardedVideo) != formats_.end())
            LoadRewarded(config_.loadDelaySeconds);
    });
}

void AdService::SetPaused(bool paused) {
    paused_ = paused;
    pauseCalls_.push_back(paused);
    LogInfo(paused ? "ads: application paused" : "ads: application resumed");
}

// The impression data is built now, not at delivery. Having no owner, the notice survives the
// Destroy of the advert it came from.
void AdService::QueueImpression(const AdInfo& info) {
    Queue(0, nullptr, [this, data = ImpressionOf(info)] { onImpressionData.Emit(data); });
}

// ---- The full-screen ad --------------------------------------------------------

bool AdService::CloseAd(bool force) {
    if (showing_.kind == ShowKind::None) return false;
    if (!force && showing_.secondsLeft > 0) return false;
    // Emptying the record first makes a second CloseAd return false, so one showing cannot be
    // rewarded twice. The copy feeds the notices below.
    const Showing shown = std::exchange(showing_, Showing{});
    if (shown.kind == ShowKind::Rewarded) {
        const AdPlacement placement = PlacementFor(shown.info.placement);
        // A forced close queues the reward too, ahead of the close notice.
        Queue(0, nullptr,
              [this, placement, info = shown.info] { rewarded.onRewarded.Emit(placement, info); });
        Queue(0, nullptr, [this, info = shown.info] { rewarded.onClosed.Emit(info); });
        if (config_.rewardedAvailableAfterClose) LoadRewarded(config_.loadDelaySeconds);
    } else if (auto ad = shown.interstitial.lock()) {
        // The owner lets Destroy drop this notice; the weak pointer covers an advert released
        // without Destroy. If it was released before the close, nothing is queued, yet the screen
        // is still freed.
        std::weak_ptr<InterstitialAd> weak = ad;
        Queue(0, ad.get(), [weak, info = shown.info] {
            if (auto a = weak.lock(); a && !a->destroyed_) a->onClosed.Emit(info);
        });
    }
    LogInfo("ads: the advert was closed");
    return true;
}

// A click leaves the advert up and its countdown unchanged. It counts as taken even if the
// interstitial object is gone, because the advert is still on screen.
bool AdService::ClickAd() {
    if (showing_.kind == ShowKind::Rewarded) {
        const AdPlacement placement = PlacementFor(showing_.info.placement);
        Queue(0, nullptr,
              [this, placement, info = showing_.info] { rewarded.onClicked.Emit(placement, info); });
        return true;
    }
    if (showing_.kind == ShowKind::Interstitial) {
        if (auto ad = showing_.interstitial.lock()) {
            std::weak_ptr<InterstitialAd> weak = ad;
            Queue(0, ad.get(), [weak, info = showing_.info] {
                if (auto a = weak.lock(); a && !a->destroyed_) a->onClicked.Emit(info);
            });
        }
        return true;
    }
    return false;
}

// Searches from the newest banner back, so the last created visible one wins, and an older one
// reappears once that is hidden.
std::shared_ptr<BannerAd> AdService::ShownBanner() const {
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto b = it->lock(); b && b->Visible()) return b;
    return nullptr;
}

bool AdService::ClickBanner() {
    auto b = ShownBanner();
    if (!b) return false;
    std::weak_ptr<BannerAd> weak = b;
    // The pointer is locked afresh for the second notice because the click handler may destroy the
    // banner or release its last reference.
    Queue(0, b.get(), [weak, info = b->Info()] {
        if (auto a = weak.lock(); a && !a->destroyed_) a->onClicked.Emit(info);
        if (auto a = weak.lock(); a && !a->destroyed_) a->onLeftApplication.Emit(info);
    });
    return true;
}

AdOverlay AdService::Overlay() const {
    AdOverlay o;
    if (showing_.kind != ShowKind::None) {
        o.fullScreen = true;
        o.title = texts_.title;
        o.kind = showing_.kind == ShowKind::Rewarded ? texts_.rewarded : texts_.interstitial;
        o.secondsLeft = showing_.secondsLeft;
        o.closeVisible = showing_.secondsLeft <= 0;
        if (o.closeVisible) {
            o.hint = texts_.closeHint;
        } else {
            const std::string mark = "{seconds}";
            // Rounded up, so 4.2 seconds reads 5 and the last fraction reads 1; zero is not shown,
            // as the close hint replaces it.
            const std::string count = std::to_string(static_cast<int>(std::ceil(o.secondsLeft)));
            o.hint = texts_.countdown;
            // Replaces each occurrence of the mark, resuming the search after the inserted digits.
            for (size_t at = o.hint.find(mark); at != std::string::npos;
                 at = o.hint.find(mark, at + count.size()))
                o.hint.replace(at, mark.size(), count);
        }
        o.closeButton = {kCanvasWidth - kCloseMargin - kCloseSize, kCloseMargin, kCloseSize, kCloseSize};
    }
    if (auto b = ShownBanner()) {
        o.banner = true;
        o.bannerText = texts_.banner;
        // A 320x50 banner becomes 640x100 units, centred at x = 640, with y = 0 at the top, 490 in
        // the centre and 980 for any other position.
        const float w = float(b->size_.width) * kBannerScale, h = float(b->size_.height) * kBannerScale;
        const float y = b->position_ == BannerPosition::TopCenter ? 0
                        : b->position_ == BannerPosition::Center  ? (kCanvasHeight - h) / 2
                                                                  : kCanvasHeight - h;
        o.bannerRect = {(kCanvasWidth - w) / 2, y, w, h};
    }
    return o;
}

// A full-screen advert takes every tap, so a banner beneath gets none. Until the countdown ends, a
// tap where the close button will appear counts as a click.
bool AdService::Tap(Vec2 p) {
    const AdOverlay o = Overlay();
    if (o.fullScreen) {
        if (o.closeVisible && o.closeButton.Contains(p))
            CloseAd(false);
        else
            ClickAd();
        return true;
    }
    if (o.banner && o.bannerRect.Contains(p)) return ClickBanner();
    return false;
}

bool AdService::HandleCommand(const std::string& command, std::string& error) {
    if (command == "close") {
        // A script may close before the countdown is over.
        if (CloseAd(true)) return true;
        error = "ad close: no advert is on screen";
        return false;
    }
    // The banner is tried only when no full-screen advert is up. The error text is written only on
    // failure.
    if (command == "click") {
        if (ClickAd() || ClickBanner()) return true;
        error = "ad click: no advert is on screen";
        return false;
    }
    error = "unknown ad command '" + command + "' (close or click)";
    return false;
}

std::shared_ptr<BannerAd> AdService::CreateBanner(const std::string& unitId, const BannerSize& size,
                                                  BannerPosition position, const std::string& placement,
                                                  bool displayOnLoad, bool respectSafeArea) {
    EnsureConfigured();
    auto banner = std::make_shared<BannerAd>(BannerAd::Key{}, *this, unitId, size, position, placement,
                                             displayOnLoad, respectSafeArea);
    // Prunes released banners so the list does not grow with each creation. The list holds weak
    // pointers, so the caller must keep the returned one for the banner to stay on screen.
    std::erase_if(banners_, [](const std::weak_ptr<BannerAd>& b) { return b.expired(); });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> AdService::CreateInterstitial(const std::string& unitId) {
    // Loading and showing read config_ directly, so it must be filled before the advert exists.
    EnsureConfigured();
    return std::make_shared<InterstitialAd>(InterstitialAd::Key{}, *this, unitId);
}

} // namespace eng
