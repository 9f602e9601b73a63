#include "AdService.h"

#include "DataFile.h"
#include "Log.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace eng {

using nlohmann::json;

namespace {

constexpr float kCanvasWidth = kReferenceCanvas.x, kCanvasHeight = kReferenceCanvas.y;
constexpr float kCloseSize = 110, kCloseMargin = 40;
constexpr float kBannerScale = 2; // banner points to reference-canvas units

const char* FormatName(AdFormat f) {
    switch (f) {
    case AdFormat::RewardedVideo:
        return "REWARDED_VIDEO";
    case AdFormat::Interstitial:
        return "INTERSTITIAL";
    case AdFormat::Banner:
        return "BANNER";
    }
    return "?";
}

std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) {
    return s.size() == length && std::all_of(s.begin(), s.end(), ok);
}
bool LowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool LowerAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}
bool ValidAppKey(const std::string& s) {
    return AllOf(s, 9, LowerHex);
}
bool ValidAdUnitId(const std::string& s) {
    return AllOf(s, 16, LowerAlnum);
}
const char* SetOrMissing(const std::string& s) {
    return s.empty() ? "missing" : "set";
}

} // namespace

AdToken NextAdToken() {
    static AdToken next = 0;
    return ++next;
}

// ---- Text forms --------------------------------------------------------------

std::string AdInfo::ToString() const {
    return "AdInfo{adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceName: " + instanceName +
           ", placement: " + placement + ", revenue: " + Number(revenue) + "}";
}

std::string AdError::ToString() const {
    return "AdError{code: " + std::to_string(code) + ", description: " + description + "}";
}

std::string AdPlacement::ToString() const {
    return "AdPlacement{name: " + name + ", reward: " + rewardName + " x" + std::to_string(rewardAmount) +
           "}";
}

std::string AdImpressionData::ToString() const {
    return "ImpressionData{adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", placement: " + placement +
           ", country: " + country + ", revenue: " + Number(revenue) + "}";
}

std::string AdInitConfiguration::ToString() const {
    std::string s = "Configuration{version: " + version + ", formats: [";
    for (size_t i = 0; i < formats.size(); ++i) s += (i ? ", " : "") + std::string(FormatName(formats[i]));
    return s + "]}";
}

void RewardedVideoNotifications::Clear() {
    onOpened.Clear();
    onClosed.Clear();
    onAvailable.Clear();
    onUnavailable.Clear();
    onShowFailed.Clear();
    onRewarded.Clear();
    onClicked.Clear();
}

// ---- Configuration -----------------------------------------------------------

bool AdService::ParseConfig(const std::string& text, AdConfig& out, std::string& error) {
    json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "the file must hold one JSON object";
        return false;
    }
    AdConfig c;
    auto number = [&](const json& v, const std::string& key, float lo, float hi, float& dst) {
        if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
            error = "\"" + key + "\" must be a number from " + Number(lo) + " to " + Number(hi);
            return false;
        }
        dst = v.get<float>();
        return true;
    };
    auto flag = [&](const json& v, const std::string& key, bool& dst) {
        if (!v.is_boolean()) {
            error = "\"" + key + "\" must be true or false";
            return false;
        }
        dst = v.get<bool>();
        return true;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        bool ok = true;
        if (key == "appKey") {
            ok = v.is_string() && ValidAppKey(v.get<std::string>());
            if (ok) c.appKey = v.get<std::string>();
            if (!ok) error = "\"appKey\" must be 9 lowercase hexadecimal characters";
        } else if (key == "bannerAdUnitId" || key == "interstitialAdUnitId") {
            ok = v.is_string() && ValidAdUnitId(v.get<std::string>());
            if (ok)
                (key == "bannerAdUnitId" ? c.bannerAdUnitId : c.interstitialAdUnitId) = v.get<std::string>();
            if (!ok) error = "\"" + key + "\" must be 16 lowercase letters and digits";
        } else if (key == "initSucceeds") {
            ok = flag(v, key, c.initSucceeds);
        } else if (key == "showFails") {
            ok = flag(v, key, c.showFails);
        } else if (key == "rewardedAvailableAfterClose") {
            ok = flag(v, key, c.rewardedAvailableAfterClose);
        } else if (key == "loadDelaySeconds") {
            ok = number(v, key, 0, 60, c.loadDelaySeconds);
        } else if (key == "retrySeconds") {
            ok = number(v, key, 0.1f, 3600, c.retrySeconds);
        } else if (key == "countdownSeconds") {
            ok = number(v, key, 0, 600, c.countdownSeconds);
        } else if (key == "seed") {
            ok = v.is_number_unsigned();
            if (ok) c.seed = v.get<uint64_t>();
            if (!ok) error = "\"seed\" must be a whole number, 0 or more";
        } else if (key == "fillRate") {
            if (v.is_number()) {
                ok = number(v, key, 0, 1, c.rewardedFillRate);
                c.interstitialFillRate = c.bannerFillRate = c.rewardedFillRate;
            } else if (v.is_object()) {
                for (auto f = v.begin(); ok && f != v.end(); ++f) {
                    if (f.key() == "rewarded")
                        ok = number(*f, "fillRate.rewarded", 0, 1, c.rewardedFillRate);
                    else if (f.key() == "interstitial")
                        ok = number(*f, "fillRate.interstitial", 0, 1, c.interstitialFillRate);
                    else if (f.key() == "banner")
                        ok = number(*f, "fillRate.banner", 0, 1, c.bannerFillRate);
                    else {
                        ok = false;
                        error = "unknown key \"fillRate." + f.key() + "\" (rewarded, interstitial, banner)";
                    }
                }
            } else {
                ok = false;
                error = "\"fillRate\" must be a number or {\"rewarded\", \"interstitial\", \"banner\"}";
            }
        } else {
            ok = false;
            error = "unknown key \"" + key + "\"";
        }
        if (!ok) return false;
    }
    out = c;
    return true;
}

void AdService::LoadConfig(const std::string& dataDir) {
    const std::string path = dataDir + "/Config/ads.json";
    // A few hundred bytes in the game; the limit only keeps a device or a huge file out.
    constexpr size_t kMaxConfigBytes = 1u << 20;
    const DataFileRead read = ReadDataFile(path, kMaxConfigBytes, dataDir);
    AdConfig config;
    if (read.missing) {
        LogInfo("ads: no Config/ads.json in the data folder, using the defaults (no ad identifiers)");
    } else if (!read.ok) {
        LogWarning("ads: Config/ads.json " + read.why + ", using the defaults (no ad identifiers)");
    } else {
        std::string error;
        if (ParseConfig(read.text, config, error)) {
            LogInfo(std::string("ads: configuration read (appKey: ") + SetOrMissing(config.appKey) +
                    ", banner unit: " + SetOrMissing(config.bannerAdUnitId) +
                    ", interstitial unit: " + SetOrMissing(config.interstitialAdUnitId) +
                    ", fill: rewarded " + Number(config.rewardedFillRate) + ", interstitial " +
                    Number(config.interstitialFillRate) + ", banner " + Number(config.bannerFillRate) + ")");
        } else {
            config = AdConfig{};
            LogWarning("ads: Config/ads.json is damaged (" + error +
                       "), using the defaults (no ad identifiers)");
        }
    }
    Configure(config);
}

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

void AdService::Reset() {
    ClearAllHandlers();
    config_ = AdConfig{};
    configured_ = false;
    random_.Seed(1);
    now_ = 0;
    queue_.clear();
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

void AdService::Queue(float delay, const void* owner, std::function<void()> deliver) {
    queue_.push_back({now_ + std::max(0.0f, delay), nextSeq_++, owner, std::move(deliver)});
}

void AdService::DropPending(const void* owner) {
    std::erase_if(queue_, [owner](const Pending& p) { return p.owner == owner; });
}

float AdService::LoadDelay() const {
    float delay = config_.loadDelaySeconds;
    if (initState_ == InitState::Pending) delay = std::max(delay, float(initDue_ - now_) + delay);
    return delay;
}

bool AdService::Fills(float rate) {
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return random_.Range(0.0f, 1.0f) < rate;
}

void AdService::Update(float dt) {
    now_ += dt;
    // An ad's countdown stands still while the game is in the background.
    if (showing_.kind != ShowKind::None && !paused_)
        showing_.secondsLeft = std::max(0.0f, showing_.secondsLeft - dt);
    // What a handler queues now waits for the next frame.
    const uint64_t limit = nextSeq_;
    auto isDue = [&](const Pending& p) { return p.seq < limit && p.due <= now_ + 1e-9; };
    if (std::none_of(queue_.begin(), queue_.end(), isDue)) return; // most frames: nothing to deliver
    std::vector<Pending> due;
    size_t kept = 0;
    for (size_t i = 0; i < queue_.size(); ++i) {
        if (isDue(queue_[i]))
            due.push_back(std::move(queue_[i]));
        else if (kept++ != i)
            queue_[kept - 1] = std::move(queue_[i]);
    }
    queue_.resize(kept);
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& p : due) p.deliver();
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
    if (initState_ != InitState::NotStarted) {
        LogInfo("ads: initialisation asked for again; the first one stands");
        return;
    }
    LogInfo(std::string("ads: initialising (appKey: ") + SetOrMissing(appKey) + ", user id: " +
            (userId.empty() ? "none" : "set") + ", formats: " + std::to_string(formats.size()) + ")");
    formats_ = formats;
    initState_ = InitState::Pending;
    initDue_ = now_ + config_.loadDelaySeconds;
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

// ---- Rewarded video ----------------------------------------------------------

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
        if (config_.rewardedFillRate > 0) LoadRewarded(config_.retrySeconds);
    });
}

bool AdService::IsRewardedVideoAvailable() const {
    return initState_ == InitState::Done && rewardedAvailable_;
}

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
    if (error.code) {
        Queue(0, nullptr, [this, error, info] { rewarded.onShowFailed.Emit(error, info); });
        return;
    }
    rewardedAvailable_ = false;
    showing_ = Showing{ShowKind::Rewarded, info, {}, config_.countdownSeconds};
    Queue(0, nullptr, [this, info] { rewarded.onOpened.Emit(info); });
    QueueImpression(info);
}

void AdService::QueueImpression(const AdInfo& info) {
    AdImpressionData data;
    data.adUnit = info.adUnit;
    data.adNetwork = info.adNetwork;
    data.placement = info.placement;
    data.revenue = info.revenue;
    data.allData =
        json{
            {"adUnit", data.adUnit},       {"adNetwork", data.adNetwork}, {"instanceName", info.instanceName},
            {"placement", data.placement}, {"country", data.country},     {"revenue", data.revenue}}
            .dump();
    Queue(0, nullptr, [this, data] { onImpressionData.Emit(data); });
}

// ---- The full-screen ad --------------------------------------------------------

bool AdService::CloseAd(bool force) {
    if (showing_.kind == ShowKind::None) return false;
    if (!force && showing_.secondsLeft > 0) return false;
    const Showing shown = std::exchange(showing_, Showing{});
    if (shown.kind == ShowKind::Rewarded) {
        const AdPlacement placement = PlacementFor(shown.info.placement);
        Queue(0, nullptr,
              [this, placement, info = shown.info] { rewarded.onRewarded.Emit(placement, info); });
        Queue(0, nullptr, [this, info = shown.info] { rewarded.onClosed.Emit(info); });
        if (config_.rewardedAvailableAfterClose) LoadRewarded(config_.loadDelaySeconds);
    } else if (auto ad = shown.interstitial.lock()) {
        std::weak_ptr<InterstitialAd> weak = ad;
        Queue(0, ad.get(), [weak, info = shown.info] {
            if (auto a = weak.lock(); a && !a->destroyed_) a->onClosed.Emit(info);
        });
    }
    LogInfo("ads: the advert was closed");
    return true;
}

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

std::shared_ptr<BannerAd> AdService::ShownBanner() const {
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto b = it->lock(); b && b->Visible()) return b;
    return nullptr;
}

bool AdService::ClickBanner() {
    auto b = ShownBanner();
    if (!b) return false;
    std::weak_ptr<BannerAd> weak = b;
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
            const std::string count = std::to_string(static_cast<int>(std::ceil(o.secondsLeft)));
            o.hint = texts_.countdown;
            for (size_t at = o.hint.find(mark); at != std::string::npos;
                 at = o.hint.find(mark, at + count.size()))
                o.hint.replace(at, mark.size(), count);
        }
        o.closeButton = {kCanvasWidth - kCloseMargin - kCloseSize, kCloseMargin, kCloseSize, kCloseSize};
    }
    if (auto b = ShownBanner()) {
        o.banner = true;
        o.bannerText = texts_.banner;
        const float w = float(b->size_.width) * kBannerScale, h = float(b->size_.height) * kBannerScale;
        const float y = b->position_ == BannerPosition::TopCenter ? 0
                        : b->position_ == BannerPosition::Center  ? (kCanvasHeight - h) / 2
                                                                  : kCanvasHeight - h;
        o.bannerRect = {(kCanvasWidth - w) / 2, y, w, h};
    }
    return o;
}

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
    std::erase_if(banners_, [](const std::weak_ptr<BannerAd>& b) { return b.expired(); });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> AdService::CreateInterstitial(const std::string& unitId) {
    EnsureConfigured();
    return std::make_shared<InterstitialAd>(InterstitialAd::Key{}, *this, unitId);
}

// ---- Banner ------------------------------------------------------------------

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
    if (destroyed_) return;
    std::weak_ptr<BannerAd> weak = weak_from_this();
    AdService& s = service_;
    s.Queue(s.LoadDelay(), this, [weak, &s] {
        auto ad = weak.lock();
        if (!ad || ad->destroyed_) return;
        if (!s.Initialized())
            return ad->onLoadFailed.Emit({kAdErrorNotInitialised, "the service is not initialised"});
        if (ad->unitId_ != s.config_.bannerAdUnitId)
            return ad->onLoadFailed.Emit({kAdErrorUnknownAdUnit, "unknown ad unit"});
        if (!s.Fills(s.config_.bannerFillRate)) return ad->onLoadFailed.Emit({kAdErrorNoFill, "no fill"});
        const AdInfo info = ad->Info();
        ad->loaded_ = true;
        ad->onLoaded.Emit(info);
        if (!ad->displayOnLoad_ || ad->destroyed_) return;
        if (s.config_.showFails) {
            ad->visible_ = false;
            return ad->onDisplayFailed.Emit({kAdErrorShowFailed, "the banner could not be shown"}, info);
        }
        ad->visible_ = true;
        ad->onDisplayed.Emit(info);
        s.QueueImpression(info);
    });
}

void BannerAd::Display() {
    if (destroyed_ || !loaded_) return;
    std::weak_ptr<BannerAd> weak = weak_from_this();
    const AdInfo info = Info();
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

// ---- Interstitial ------------------------------------------------------------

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
    if (destroyed_) return;
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    AdService& s = service_;
    s.Queue(s.LoadDelay(), this, [weak, &s] {
        auto ad = weak.lock();
        if (!ad || ad->destroyed_) return;
        if (!s.Initialized())
            return ad->onLoadFailed.Emit({kAdErrorNotInitialised, "the service is not initialised"});
        if (ad->unitId_ != s.config_.interstitialAdUnitId)
            return ad->onLoadFailed.Emit({kAdErrorUnknownAdUnit, "unknown ad unit"});
        if (ad->loaded_) return ad->onInfoChanged.Emit(ad->Info());
        if (!s.Fills(s.config_.interstitialFillRate))
            return ad->onLoadFailed.Emit({kAdErrorNoFill, "no fill"});
        ad->loaded_ = true;
        ad->onLoaded.Emit(ad->Info());
    });
}

void InterstitialAd::Show(const std::string& placement) {
    if (destroyed_) return;
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    const AdInfo info = Info(placement);
    AdService& s = service_;
    AdError error;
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
    destroyed_ = true;
    loaded_ = false;
    service_.DropPending(this);
}

} // namespace eng
